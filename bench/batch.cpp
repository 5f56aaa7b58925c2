#include "batch.h"

QuadBatch::QuadBatch() {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ebo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), (void*)0);
    // Bound while the vertex array is, so the array keeps it and a draw needs no rebind.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glBindVertexArray(0);
}

void QuadBatch::upload(const std::vector<GLfloat>& vertices) {
    quads = GLsizei(vertices.size() / 16);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(GLfloat)),
                 vertices.data(), GL_STREAM_DRAW);
    if (quads > indexedQuads) {
        // The blocks' and clouds' winding, 0 1 2 0 1 3, repeated for each quad.
        std::vector<GLuint> indices;
        for (GLuint q = 0; q < GLuint(quads); ++q)
            for (GLuint corner : {0u, 1u, 2u, 0u, 1u, 3u}) indices.push_back(4 * q + corner);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLuint)),
                     indices.data(), GL_STATIC_DRAW);
        indexedQuads = quads;
    }
    glBindVertexArray(0);
}

void QuadBatch::draw(const Texture& texture) const {
    texture.bind();
    glBindVertexArray(vao);
    glDrawElements(GL_TRIANGLES, 6 * quads, GL_UNSIGNED_INT, (void*)0);
}
