#include "game/pictureShader.h"

#include <string>

namespace {

// Each vertex reads its quad's four corners (the quad's vertex buffer as a
// buffer texture): from them come the rectangle in picture pixels and the
// texture coordinates as a function of the picture position. The vertex is
// moved onto the picture pixels the quad covers (those whose centres it
// holds), so the rasteriser shades the screen pixels whose centres lie in them.
const char* const vertexStage = R"(#version 330 core
layout (location = 0) in vec4 vertex;
flat out vec4 rect;     // covered picture pixels [x0, x1) x [y0, y1), rows from the bottom
flat out vec4 mapping;  // texel coordinates u = x0 + x1 * x, v = y0 + y1 * y: (x0, x1, y0, y1)
flat out vec2 texels;   // the texture's size
uniform mat4 model;
uniform mat4 view;
uniform mat4 projection;
uniform samplerBuffer corners;
uniform sampler2D image;
uniform vec2 pictureSize;
void main()
{
    int first = gl_VertexID - gl_VertexID % 4;
    vec2 p[4];
    vec2 uv[4];
    float z = 0.0;
    for (int i = 0; i < 4; ++i) {
        vec4 corner = texelFetch(corners, first + i);
        vec4 clip = projection * view * model * vec4(corner.xy, 0.0, 1.0);
        p[i] = (clip.xy / clip.w * 0.5 + 0.5) * pictureSize;
        uv[i] = corner.zw;
        z = clip.z / clip.w;
    }
    vec2 lo = min(min(p[0], p[1]), min(p[2], p[3])), hi = max(max(p[0], p[1]), max(p[2], p[3]));
    vec2 atLo = uv[0], atHi = uv[0];
    for (int i = 0; i < 4; ++i) {
        if (p[i].x == lo.x) atLo.x = uv[i].x;
        if (p[i].x == hi.x) atHi.x = uv[i].x;
        if (p[i].y == lo.y) atLo.y = uv[i].y;
        if (p[i].y == hi.y) atHi.y = uv[i].y;
    }
    texels = vec2(textureSize(image, 0));
    vec2 slope = (atHi - atLo) / (hi - lo) * texels;
    vec2 covered = ceil(lo - 0.5), end = ceil(hi - 0.5);
    rect = vec4(covered, end);
    mapping = vec4(atLo.x * texels.x - slope.x * lo.x, slope.x,
                   atLo.y * texels.y - slope.y * lo.y, slope.y);
    vec2 own = p[gl_VertexID % 4];
    // A quad that covers no pixel centre collapses onto one point.
    vec2 corner = vec2(own.x == lo.x || end.x <= covered.x ? covered.x : end.x,
                       own.y == lo.y || end.y <= covered.y ? covered.y : end.y);
    gl_Position = vec4(corner / pictureSize * 2.0 - 1.0, z, 1.0);
}
)";

// Along one axis, for a screen pixel centred at `centre` and halfWidth wide
// (in picture pixels): the texel coordinate to read, which a linear read
// turns into the two texels' mix by the picture area each covers within the
// quad's picture pixels [first, end). Texels span two or more picture
// pixels, so a screen pixel meets at most two; enlarging, it meets at most
// two picture pixels as well, so the texels can only change between them.
const char* const fragmentStage = R"(
flat in vec4 rect;
flat in vec4 mapping;
flat in vec2 texels;
out vec4 color;
uniform sampler2D image;
uniform vec2 pictureOrigin;
uniform vec2 pictureScale;
uniform bool shrinking;

float axis(float centre, float halfWidth, float first, float end, float offset, float slope)
{
    float from = max(centre - halfWidth, first), to = min(centre + halfWidth, end);
    float firstPixel = floor(from);
    // Each picture pixel shows the texel at its centre.
    float t0 = floor(offset + slope * (firstPixel + 0.5));
    float t1 = floor(offset + slope * (ceil(to) - 0.5));
    // Where the two texels meet on the picture's pixels.
    float seam = shrinking ? ceil((max(t0, t1) - offset) / slope - 0.5) : firstPixel + 1.0;
    float firstShare = clamp((seam - from) / (to - from), 0.0, 1.0);
    return t0 + 0.5 + (1.0 - firstShare) * (t1 - t0);
}

void main()
{
    vec2 at = (gl_FragCoord.xy - pictureOrigin) / pictureScale;
#if !MIXING
    // A whole-number scale: the texel at the centre of the one picture pixel.
    vec4 texel = texture(image, (floor(mapping.xz + mapping.yw * (floor(at) + 0.5)) + 0.5) / texels);
    if (texel.a < 0.5)
        discard;
    color = texel;
#else
    vec2 halfWidth = 0.5 / pictureScale;
    vec2 texel = vec2(axis(at.x, halfWidth.x, rect.x, rect.z, mapping.x, mapping.y),
                      axis(at.y, halfWidth.y, rect.y, rect.w, mapping.z, mapping.w));
    vec4 shown = texture(image, texel / texels);
    // A mix that meets a see-through texel keeps what is opaque, undimmed,
    // where that is at least half the pixel, and shows what lies beneath
    // otherwise: no fringes, and no blending.
    if (shown.a < 0.5)
        discard;
    color = vec4(shown.rgb / shown.a, 1.0);
#endif
}
)";

}  // namespace

Shader& PictureShader::program(bool mixing) {
    Shader& shader = mixing ? mixer : whole;
    if (shader.ID != 0) return shader;
    // One source, two programs: the whole-number scale needs none of the mixing.
    const std::string fragment =
        std::string("#version 330 core\n#define MIXING ") + (mixing ? "1" : "0") + fragmentStage;
    shader.Compile(vertexStage, fragment.c_str());
    if (corners == 0) glGenTextures(1, &corners);
    return shader;
}

void PictureShader::place(glm::vec2 origin, glm::vec2 scale, glm::vec2 pictureSize) {
    Shader in;
    glGetIntegerv(GL_CURRENT_PROGRAM, reinterpret_cast<GLint*>(&in.ID));
    in.SetVector2f("pictureOrigin", origin);
    in.SetVector2f("pictureScale", scale);
    in.SetVector2f("pictureSize", pictureSize);
    in.SetInteger("shrinking", scale.x < 1.0f || scale.y < 1.0f ? 1 : 0);
    in.SetInteger("corners", 1);
}
