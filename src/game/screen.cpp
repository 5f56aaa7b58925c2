#include "game/screen.h"

#include <algorithm>

#include "logic/quad.h"

namespace {

// A quad over the whole viewport, with the picture's texture coordinates
// (GL keeps the picture's top row at v = 1).
const char* const scalerVertex = R"(#version 330 core
layout (location = 0) in vec4 vertex;
out vec2 uv;
void main()
{
    uv = vertex.zw;
    gl_Position = vec4(vertex.xy, 0.0, 1.0);
}
)";

// Sharp bilinear: each screen pixel takes its picture pixel's colour, except
// within the last screen pixel before a seam, where the texture coordinate
// slides across the seam so that the linear filter mixes the two neighbours by
// how much of the screen pixel each covers. Shrinking (scale below 1) leaves
// plain bilinear filtering, so no picture pixel is dropped.
const char* const scalerFragment = R"(#version 330 core
in vec2 uv;
out vec4 color;
uniform sampler2D picture;
uniform vec2 pictureSize;
uniform vec2 scale;
void main()
{
    vec2 texel = uv * pictureSize;
    vec2 fromCentre = fract(texel) - 0.5;
    vec2 core = max(0.5 - 0.5 / scale, 0.0);
    vec2 slide = (fromCentre - clamp(fromCentre, -core, core)) * max(scale, 1.0);
    color = texture(picture, (floor(texel) + 0.5 + slide) / pictureSize);
}
)";

const GLuint quadIndices[6] = {2, 1, 0, 0, 1, 3};  // as the sprite renderer's

}  // namespace

Letterbox fitPicture(int framebufferWidth, int framebufferHeight, int pictureWidth,
                     int pictureHeight) {
    if (framebufferWidth <= 0 || framebufferHeight <= 0) return {0, 0, 0, 0};
    const long long w = framebufferWidth, h = framebufferHeight;
    int width = framebufferWidth, height = framebufferHeight;
    // Rounded to the nearest pixel along the side that does not fill.
    if (w * pictureHeight <= h * pictureWidth)
        height = int((2 * w * pictureHeight + pictureWidth) / (2LL * pictureWidth));
    else
        width = int((2 * h * pictureWidth + pictureHeight) / (2LL * pictureHeight));
    width = std::clamp(width, 1, framebufferWidth);
    height = std::clamp(height, 1, framebufferHeight);
    return {(framebufferWidth - width) / 2, (framebufferHeight - height) / 2, width, height};
}

Screen::Screen(int pictureWidth, int pictureHeight)
    : pictureWidth(pictureWidth), pictureHeight(pictureHeight) {}

void Screen::beginScene(GLFWwindow* window) {
    glfwGetFramebufferSize(window, &framebufferWidth, &framebufferHeight);
    offscreen = framebufferWidth != pictureWidth || framebufferHeight != pictureHeight;
    if (!offscreen) {
        placed = {0, 0, pictureWidth, pictureHeight};
        return;
    }
    placed = fitPicture(framebufferWidth, framebufferHeight, pictureWidth, pictureHeight);
    if (fbo == 0) makeGLObjects();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, pictureWidth, pictureHeight);
}

void Screen::present() {
    if (!offscreen) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, framebufferWidth, framebufferHeight);
    glClearColor(barColour[0] / 255.0f, barColour[1] / 255.0f, barColour[2] / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (placed.width == 0) return;
    GLint inUse = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &inUse);
    // GL counts viewport rows from the bottom.
    glViewport(placed.x, framebufferHeight - placed.y - placed.height, placed.width,
               placed.height);
    scaler.Use();
    scaler.SetVector2f("scale", float(placed.width) / float(pictureWidth),
                       float(placed.height) / float(pictureHeight));
    drawQuad(*image, vao, ebo);
    glUseProgram(GLuint(inUse));
    glViewport(0, 0, framebufferWidth, framebufferHeight);
}

void Screen::makeGLObjects() {
    image = new Texture();
    image->Wrap_S = image->Wrap_T = GL_CLAMP_TO_EDGE;
    image->Filter_Min = image->Filter_Mag = GL_LINEAR;  // the scaler picks where to mix
    image->generate(pictureWidth, pictureHeight, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, image->ID, 0);
    GLfloat vertices[16];
    quadVertices(vertices, {-1.0f, 1.0f}, {1.0f, -1.0f}, {0.0f, 0.0f, 1.0f, 1.0f});
    createQuad(vao, vbo, ebo, quadIndices, vertices);
    GLint inUse = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &inUse);
    scaler.Compile(scalerVertex, scalerFragment);
    scaler.Use();
    scaler.SetInteger("picture", 0);
    scaler.SetVector2f("pictureSize", float(pictureWidth), float(pictureHeight));
    glUseProgram(GLuint(inUse));
}
