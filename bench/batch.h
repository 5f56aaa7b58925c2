#pragma once
// Many quads of one texture in one vertex array, drawn with one call: the
// least a frame can spend on the terrain or on the clouds.

#include <vector>

#include <glad/gl.h>

#include "logic/texture.h"

class QuadBatch {
public:
    QuadBatch();

    // Replaces the quads: 16 floats each, (x, y, u, v) per vertex in the
    // order of logic/quad.h, in world units.
    void upload(const std::vector<GLfloat>& vertices);

    // One draw call of every quad, in upload order, with the shader in use.
    void draw(const Texture& texture) const;

private:
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei quads = 0;
    GLsizei indexedQuads = 0;  // quads the element buffer covers so far
};
