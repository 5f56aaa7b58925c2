#pragma once
// A static index of the terrain's blocks: which of them can meet a rectangle,
// as runs of consecutive list indices, in list order. Built once from a list
// that holds the blocks row by row (the blocks of a row share a top edge, rows
// go downward) and left to right within a row, all of non-negative size, as
// World creates them. The collision pass asks it for the blocks a character's
// box can touch, the terrain drawing for the blocks inside the view. Each row
// has a table of where its blocks start column by column (one entry per block
// width across the level, no more entries than the map has cells), so a query
// costs a search among the rows and two look-ups per row it meets, at any
// level size, and never allocates.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "c2/manifold.h"
#include "object.h"

// A closed interval of one axis, in world units. Built through span(), which
// turns a NaN bound into the whole axis.
struct Span {
    double lo, hi;
};
Span span(double lo, double hi);

class BlockGrid {
public:
    BlockGrid() = default;
    // blocks must pass canIndex.
    explicit BlockGrid(const std::vector<Object*>& blocks);

    // Whether blocks are as the grid needs them: each one it can hold; rows of
    // increasing top edge, and within a row left edges that never decrease.
    static bool canIndex(const std::vector<Object*>& blocks);
    // Whether the grid can hold block: finite position and far corner, positive size.
    static bool canHold(const Object& block);

    // Calls visit(first, last) for runs [first, last) of list indices, in
    // increasing order, that together hold every block whose box meets the
    // closed rectangle x by y (touching counts); a run may hold a few more.
    template <class Visit>
    void forEachRun(Span x, Span y, Visit visit) const {
        const Range rows = rowsMeeting(y);
        for (std::size_t r = rows.first; r < rows.last; ++r) {
            const Range run = runInRow(r, x);
            if (run.first < run.last) visit(run.first, run.last);
        }
    }

    // Calls visit(index) in list order for every block that the box-against-box
    // manifold can find in contact with box: box and blocks taken by centre and
    // absolute half-extent as the manifold takes them, grown by a margin for
    // its float rounding. An axis on which the box is NaN excludes nothing,
    // as it excludes nothing in the manifold.
    template <class Visit>
    void forEachTouching(const c2AABB& box, Visit visit) const {
        forEachRun(reach(box.min.x, box.max.x), reach(box.min.y, box.max.y),
                   [&visit](std::size_t first, std::size_t last) {
                       for (std::size_t i = first; i < last; ++i) visit(i);
                   });
    }

    // One axis of a view that shows world units from to to, grown by a margin
    // for the rounding of the vertex transform, so the blocks outside it draw
    // no pixel.
    Span viewSpan(float from, float to) const;

private:
    // Indices [first, last): of rows, or of blocks in the list.
    struct Range {
        std::size_t first, last;
    };

    std::vector<float> rowTop;  // top edge of each row, increasing
    // Per row, for each column c from 0 to columns, the list index of the
    // row's first block whose left edge lies at or right of origin + c * pitch.
    std::vector<std::uint32_t> columnStart;
    std::size_t columns = 0;
    double origin = 0.0, pitch = 1.0;  // the leftmost left edge; the widest block
    glm::vec2 largest{0.0f, 0.0f};     // the widest and tallest block
    double magnitude = 0.0;            // the largest absolute coordinate of any block

    Range rowsMeeting(Span y) const;
    Range runInRow(std::size_t row, Span x) const;
    // The column of x, clamped to the table.
    std::size_t columnOf(double x) const;
    // The span an axis of a character's box can reach a block's box from.
    Span reach(float a, float b) const;
};
