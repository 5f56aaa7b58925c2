#pragma once
// The quad plumbing shared by sprites, terrain blocks and clouds: four
// (x, y, u, v) vertices on attribute 0, drawn as two indexed triangles.

#include <glad/gl.h>
#include <glm/glm.hpp>

#include "logic/texture.h"

// Vertices in the order bottom-left, top-right, top-left, bottom-right of the
// rectangle from topLeft to bottomRight, with UV = (left, bottom, right, top).
void quadVertices(GLfloat out[16], glm::vec2 topLeft, glm::vec2 bottomRight, glm::vec4 UV);

// Creates the vertex array and both buffers and uploads the indices. The
// element buffer is filled while no vertex array is bound, so every draw must
// bind it again. Leaves texture unit 0 active. When vertices is not null the
// 16 floats are uploaded as static data; otherwise the vertex buffer has no
// storage yet.
void createQuad(GLuint& vao, GLuint& vbo, GLuint& ebo, const GLuint indices[6],
                const GLfloat* vertices);

// Binds the texture, the vertex array and the element buffer, then draws.
void drawQuad(const Texture& texture, GLuint vao, GLuint ebo);

// Binds a quad draw's vertex array and texture: the texture's AreaTextures
// stand-in while one is mixing, and, while QuadBuffers::texture is set, the
// array's vertex buffer attached to that buffer texture on unit 1 (unit 0
// stays the active one), so a vertex stage can read every corner of its quad.
void bindQuadDraw(const Texture& texture, GLuint vao);

struct QuadBuffers {
    static GLuint texture;  // 0: none
};

// Model matrix that maps the unit square onto the rectangle at position with
// the given size; z is scaled by 0 so every vertex lies at z = 0.
glm::mat4 quadModel(glm::vec2 position, glm::vec2 size);
