/*
 * Builds and draws textured quads whose vertices each hold x, y, u and v. createQuad sets up the
 * GL objects, quadVertices fills in the corners, and bindQuadDraw prepares texture and array for
 * both single quads and batches. When QuadBuffers::texture is set, it also exposes the vertex
 * buffer to the shader.
 */
#include "logic/quad.h"

#include "logic/areaTextures.h"

#include <glm/gtc/matrix_transform.hpp>

void quadVertices(GLfloat out[16], glm::vec2 topLeft, glm::vec2 bottomRight, glm::vec4 UV) {
    const GLfloat vertices[16] = {
        topLeft.x,     bottomRight.y, UV.x, UV.y,  // bottom-left
        bottomRight.x, topLeft.y,     UV.z, UV.w,  // top-right
        topLeft.x,     topLeft.y,     UV.x, UV.w,  // top-left
        bottomRight.x, bottomRight.y, UV.z, UV.y,  // bottom-right
    };
    for (int i = 0; i < 16; ++i) out[i] = vertices[i];
}

void createQuad(GLuint& vao, GLuint& vbo, GLuint& ebo, const GLuint indices[6],
                const GLfloat* vertices) {
    // The element buffer is bound before the new array: unbound first, so it
    // never replaces the index buffer of an array a draw left bound.
    glBindVertexArray(0);
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ebo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, 6 * sizeof(GLuint), indices, GL_STATIC_DRAW);
    glBindVertexArray(vao);
    glEnableVertexAttribArray(0);
    // The array records the buffer bound at this moment, so vbo can be unbound afterwards. The
    // stride is 16 bytes.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), (void*)0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    // Null vertices leave the buffer without storage, for the caller to fill before drawing.
    if (vertices == nullptr) return;
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, 16 * sizeof(GLfloat), vertices, GL_STATIC_DRAW);
}

GLuint QuadBuffers::texture = 0;

void bindQuadDraw(const Texture& texture, GLuint vao) {
    AreaTextures::bind(texture);
    glBindVertexArray(vao);
    if (QuadBuffers::texture == 0) return;
    GLint vertices = 0;
    // Asking the bound array for its buffer spares callers from passing it, so the array must be
    // bound first.
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &vertices);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_BUFFER, QuadBuffers::texture);
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, GLuint(vertices));  // one texel per (x, y, u, v)
    // Later texture binds expect unit 0; unit 1 is kept for the corners.
    glActiveTexture(GL_TEXTURE0);
}

void drawQuad(const Texture& texture, GLuint vao, GLuint ebo) {
    bindQuadDraw(texture, vao);
    // createQuad leaves the array without an index buffer, so it is attached here.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, (void*)0);
}

glm::mat4 quadModel(glm::vec2 position, glm::vec2 size) {
    glm::mat4 model = glm::mat4(1.0f);
    model = glm::translate(model, glm::vec3(position, 0.0f));
    // Scaling applies before the move: corner (1, 1) with size (32, 16) at (100, 50) lands on
    // (132, 66).
    return glm::scale(model, glm::vec3(size, 0.0f));
}
