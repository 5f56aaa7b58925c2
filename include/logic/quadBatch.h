#pragma once
// Quads of one texture in one vertex buffer, drawn as runs of consecutive
// quads with a single call. The terrain keeps every block's quad here, in list
// order, and draws only the runs inside the view; the runs keep their order,
// so later quads still cover earlier ones. Needs a current GL 3.3 core
// context; the caller has the sprite shader in use with "model" set as the
// quads need.

#include <cstddef>
#include <vector>

#include <glad/gl.h>

#include "logic/texture.h"

class QuadBatch {
public:
    QuadBatch();
    ~QuadBatch();
    QuadBatch(QuadBatch&& other) noexcept;
    QuadBatch& operator=(QuadBatch&& other) noexcept;
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    // Replaces the quads: 16 floats each, (x, y, u, v) per vertex in the
    // order of logic/quad.h, triangulated as a single quad is (0 1 2, 0 1 3).
    void upload(const std::vector<GLfloat>& vertices);
    std::size_t size() const { return quads; }

    // Adds quads [first, last) to the next draw. Runs come in increasing
    // order; one that starts where the previous ended extends it.
    void addRun(std::size_t first, std::size_t last);

    // Draws the added runs, in order, with one call, and forgets them.
    void draw(const Texture& texture);

private:
    GLuint vao = 0, vbo = 0, ebo = 0;
    std::size_t quads = 0;
    std::size_t indexedQuads = 0;  // quads the element buffer covers so far
    // The runs of the next draw; their storage is kept from draw to draw.
    std::vector<GLsizei> counts;
    std::vector<const void*> offsets;
    std::size_t runEnd = 0;  // one past the last quad added
};
