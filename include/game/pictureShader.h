#pragma once
// The sprite shader's twin for drawing the game's picture straight onto a
// screen of another size, at the screen's own resolution, with the very
// pixels of the picture scaled: the same uniforms ("projection", "view",
// "model", "image") and vertex layout, every quad an axis-aligned rectangle.
//
// Each screen pixel shows the picture pixels its area covers, each as the
// sprite shader would draw it at the picture's own size: a quad covers the
// picture pixels whose centres it holds, and each shows the nearest texel to
// its centre. At a whole-number scale (mixing off) a screen pixel lies in
// one picture pixel and takes its texel as it is, see-through texels
// discarded, so the picture comes out in exact squares. Otherwise (mixing
// on) the quad's share of the pixel and the two texels on either side of a
// seam are weighed by the area they cover, read in one linear fetch of the
// texture's AreaTextures copy, and blended over what lies beneath (the
// caller enables premultiplied blending). With "hardEdges" set (to 1; 0
// after place) a quad instead takes each screen pixel whose centre lies in
// its picture pixels wholly, as abutting quads need: the terrain's blocks
// side by side would each blend over the sky at a shared seam and let it show
// through. The sprite shader has no such uniform, so setting it there does
// nothing. Needs a current GL 3.3 core context.

#include <glad/gl.h>

#include "logic/shader.h"

class PictureShader {
public:
    // Compiles the program on first use and returns it.
    Shader& program();

    // Sets the picture's place for the program in use, which must be this
    // one: its bottom-left corner in framebuffer pixels (rows from the
    // bottom), its scale in screen pixels per picture pixel along each axis,
    // its size in picture pixels, and whether pixels are mixed by area.
    void place(glm::vec2 origin, glm::vec2 scale, glm::vec2 pictureSize, bool mixing);

    // The buffer texture its vertex stage reads the quads' corners from
    // (QuadBuffers::texture while it draws), made with the program.
    GLuint cornerTexture() const { return corners; }

private:
    Shader shader;
    GLuint corners = 0;
};
