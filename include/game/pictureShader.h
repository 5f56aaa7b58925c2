#pragma once
// The sprite shader's twin for drawing the game's picture straight onto a
// screen of another size, at the screen's own resolution, with the very
// pixels of the picture scaled: the same uniforms ("projection", "view",
// "model", "image") and vertex layout, every quad an axis-aligned rectangle.
//
// Each screen pixel shows the picture pixels its area covers within the
// quad, each as the sprite shader would draw it at the picture's own size: a
// quad covers the picture pixels whose centres it holds (the vertex stage
// moves its corners onto them, reading all four corners of its quad from
// QuadBuffers), and each shows the texel nearest its centre. At a
// whole-number scale a screen pixel lies in one picture pixel and takes its
// texel as it is, so the picture comes out in exact squares. Otherwise (the
// mixing program) the two texels on either side of a seam within the
// quad are weighed by the picture area they cover, in one linear read of the
// texture's AreaTextures copy; a mix that meets a see-through texel keeps
// the opaque part, undimmed, where it is at least half, and else shows what
// lies beneath (no blending, so quads side by side, as the terrain's blocks
// are, never let the sky through at a shared seam). A quad's own edge is
// hard: a screen pixel is the quad's when its centre lies in the quad's
// picture pixels. Needs a current GL 3.3 core context.

#include <glad/gl.h>

#include "logic/shader.h"

class PictureShader {
public:
    // The program that mixes pixels by area, or the one for whole-number
    // scales, compiled on first use.
    Shader& program(bool mixing);

    // Sets the picture's place for the program in use, which must be one of
    // these: its bottom-left corner in framebuffer pixels (rows from the
    // bottom), its scale in screen pixels per picture pixel along each axis,
    // and its size in picture pixels.
    void place(glm::vec2 origin, glm::vec2 scale, glm::vec2 pictureSize);

    // The buffer texture its vertex stage reads the quads' corners from
    // (QuadBuffers::texture while it draws), made with the program.
    GLuint cornerTexture() const { return corners; }

private:
    Shader mixer, whole;
    GLuint corners = 0;
};
