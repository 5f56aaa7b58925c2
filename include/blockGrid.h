#pragma once
// A static index of the terrain's blocks: which of them can meet a rectangle,
// as runs of consecutive list indices, in list order. Built once from a list
// that holds the blocks row by row (the blocks of a row share a top edge, rows
// go downward) and left to right within a row, each one the grid can hold, as
// World creates them. The collision pass asks it for the blocks a character's
// box can touch, the terrain drawing for the blocks inside the view.
// Each row has a table of where its blocks start, column by column from its
// leftmost block (one column per block width), so a query costs a search
// among the rows and two look-ups per row it meets, and never allocates. A
// row's table stops after 8 columns per block of the row and 64 more: blocks
// past its end (a block edited far out along the row) form the row's tail,
// searched by left edge, so memory follows the number of blocks and never
// their spread. A block the grid cannot hold (a corner not finite or beyond
// 2^120 either way, a size not positive: see canHold) has no place in it;
// World then walks the whole list, as the plain pass does.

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
    // Whether the grid can hold block: positive size, position and far corner
    // finite and within 2^120 of the origin on both axes, so that no sum or
    // difference the manifold takes of it and a finite box overflows.
    static bool canHold(const Object& block);

    // Calls visit(first, last) for runs [first, last) of list indices, in
    // increasing order and at most one per row, that together hold every
    // block whose box meets the closed rectangle x by y (touching counts); a
    // run may hold a few more.
    template <class Visit>
    void forEachRun(Span x, Span y, Visit visit) const {
        const Range meeting = rowsMeeting(y);
        for (std::size_t r = meeting.first; r < meeting.last; ++r) {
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
    // Where a row's column table lies in columnStart, and what it covers.
    struct Row {
        double origin;        // the left edge of the row's leftmost block
        std::size_t table;    // the table's first entry in columnStart
        std::size_t columns;  // the table's columns; it holds columns + 1 entries
        std::size_t end;      // the list index after the row's last block
    };

    std::vector<float> rowTop;  // top edge of each row, increasing
    std::vector<Row> rows;
    // Per row, for each column c from 0 to its columns, the list index of the
    // row's first block whose column (columnIn) is c or more; the entry at
    // columns is where the row's tail starts.
    std::vector<std::uint32_t> columnStart;
    std::vector<float> leftEdge;     // of every block, for the search in a tail
    double pitch = 1.0;              // the widest block
    glm::vec2 largest{0.0f, 0.0f};   // the widest and tallest block

    // The row of blocks [first, end), its table to start at entry table.
    Row rowOf(std::size_t first, std::size_t end, std::size_t table) const;
    // Appends row's table; its blocks start at list index first.
    void fillTable(const Row& row, std::size_t first);
    Range rowsMeeting(Span y) const;
    Range runInRow(std::size_t row, Span x) const;
    // The list index of the first block of row's tail whose left edge lies at
    // or right of x, or right of x when past.
    std::size_t inTail(const Row& row, double x, bool past) const;
    // The column of x in a row's table, unclamped: whole, or infinite.
    double columnIn(const Row& row, double x) const;
    // The span an axis of a character's box can reach a block's box from.
    Span reach(float a, float b) const;
};
