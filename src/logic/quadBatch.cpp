/*
 * Keeps quads in one vertex buffer and draws chosen ranges of them with a single GL call. upload()
 * replaces the vertices and sets how many quads there are; addRun() then queues half-open ranges
 * of quad numbers, and draw() issues the queue and empties it. Runs must therefore be added again
 * before each draw, and nothing here checks them against the uploaded count.
 */
#include "logic/quadBatch.h"

#include <utility>

#include "logic/quad.h"

namespace {

const std::size_t kIndicesPerQuad = 6;

}  // namespace

QuadBatch::QuadBatch() {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ebo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), (void*)0);
    glBindVertexArray(0);
}

QuadBatch::~QuadBatch() {
    // Names of 0 (a moved-from batch) are ignored by GL.
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ebo);
}

QuadBatch::QuadBatch(QuadBatch&& other) noexcept { *this = std::move(other); }

QuadBatch& QuadBatch::operator=(QuadBatch&& other) noexcept {
    // Swapped, so other's destructor frees what this one held.
    std::swap(vao, other.vao);
    std::swap(vbo, other.vbo);
    std::swap(ebo, other.ebo);
    std::swap(quads, other.quads);
    std::swap(indexedQuads, other.indexedQuads);
    std::swap(counts, other.counts);
    std::swap(offsets, other.offsets);
    std::swap(runEnd, other.runEnd);
    return *this;
}

void QuadBatch::upload(const std::vector<GLfloat>& vertices) {
    // Each quad is 4 corners of 4 floats, so 32 floats make 2 quads.
    quads = vertices.size() / 16;
    // Any quad made since may have bound its own element buffer into the array.
    glBindVertexArray(vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(GLfloat)),
                 vertices.data(), GL_STATIC_DRAW);
    // Indices depend only on the quad's number, so a smaller upload keeps the longer list; quad 2
    // gets 8, 9, 10, 8, 9, 11.
    if (quads > indexedQuads) {
        std::vector<GLuint> indices;
        indices.reserve(quads * kIndicesPerQuad);
        for (std::size_t q = 0; q < quads; ++q)
            for (GLuint corner : {0u, 1u, 2u, 0u, 1u, 3u}) indices.push_back(GLuint(4 * q) + corner);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLuint)),
                     indices.data(), GL_STATIC_DRAW);
        indexedQuads = quads;
    }
    glBindVertexArray(0);
}

void QuadBatch::addRun(std::size_t first, std::size_t last) {
    const GLsizei count = GLsizei((last - first) * kIndicesPerQuad);
    // A run starting where the last ended extends it: 0 to 3 then 3 to 5 gives one count of 30. A
    // run from 7 starts a new entry at byte 168.
    if (!counts.empty() && first == runEnd) {
        counts.back() += count;
    } else {
        counts.push_back(count);
        offsets.push_back(reinterpret_cast<const void*>(first * kIndicesPerQuad * sizeof(GLuint)));
    }
    runEnd = last;
}

void QuadBatch::draw(const Texture& texture) {
    if (!counts.empty()) {
        bindQuadDraw(texture, vao);
        // Every draw binds it again: a quad made while the array was bound takes its place.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
        glMultiDrawElements(GL_TRIANGLES, counts.data(), GL_UNSIGNED_INT, offsets.data(),
                            GLsizei(counts.size()));
    }
    // runEnd may stay stale, as addRun() ignores it while counts is empty.
    counts.clear();
    offsets.clear();
}
