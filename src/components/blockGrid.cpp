#include "blockGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const double kInfinity = std::numeric_limits<double>::infinity();

// Relative slack that covers single-precision rounding many times over.
const double kRelativeSlack = 1.0 / (1 << 20);

// How far from the origin a block may lie: far past any level, yet sums and
// differences of such figures with a finite box cannot overflow a float.
const float kFarthest = 0x1p120f;

// A row's table stops after this many columns per block of the row, and this many more.
const std::size_t kColumnsPerBlock = 8;
const std::size_t kColumnsPerRow = 64;

// Whether v is a coordinate the grid can hold; NaN fails the comparison.
bool withinReach(float v) { return std::fabs(v) <= kFarthest; }

// The lowest near edge of a block no longer than size whose far edge, as the
// block's box rounds it in single precision, can still reach v.
double nearEdgeReaching(double v, float size) {
    if (std::isinf(v)) return v;
    return v - size - (std::fabs(v) + size) * kRelativeSlack;
}

}  // namespace

Span span(double lo, double hi) {
    if (std::isnan(lo) || std::isnan(hi)) return {-kInfinity, kInfinity};
    return {lo, hi};
}

bool BlockGrid::canHold(const Object& block) {
    const glm::vec2 far = block.position + block.size;
    return block.size.x > 0 && block.size.y > 0 && withinReach(block.position.x) &&
           withinReach(block.position.y) && withinReach(far.x) && withinReach(far.y);
}

bool BlockGrid::canIndex(const std::vector<Object*>& blocks) {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Object& block = *blocks[i];
        if (!canHold(block)) return false;
        if (i == 0) continue;
        const glm::vec2 previous = blocks[i - 1]->position;
        if (!(block.position.y > previous.y ||
              (block.position.y == previous.y && block.position.x >= previous.x)))
            return false;
    }
    return true;
}

BlockGrid::BlockGrid(const std::vector<Object*>& blocks) {
    leftEdge.reserve(blocks.size());
    for (const Object* block : blocks) {
        largest = glm::max(largest, block->size);
        leftEdge.push_back(block->position.x);
    }
    if (largest.x > 0) pitch = largest.x;
    std::size_t entries = 0;
    for (std::size_t first = 0, end = 0; first < blocks.size(); first = end) {
        const float top = blocks[first]->position.y;
        while (end < blocks.size() && blocks[end]->position.y == top) ++end;
        rowTop.push_back(top);
        rows.push_back(rowOf(first, end, entries));
        entries += rows.back().columns + 1;
    }
    columnStart.reserve(entries);
    std::size_t first = 0;
    for (const Row& row : rows) {
        fillTable(row, first);
        first = row.end;
    }
}

BlockGrid::Row BlockGrid::rowOf(std::size_t first, std::size_t end, std::size_t table) const {
    Row row{leftEdge[first], table, 0, end};
    // As many columns as the row spans, within its budget; compared as
    // doubles, since a far block's column does not fit an integer.
    const double spanned = columnIn(row, leftEdge[end - 1]) + 1;
    const double budget = double(kColumnsPerBlock * (end - first) + kColumnsPerRow);
    row.columns = std::size_t(std::min(spanned, budget));
    return row;
}

void BlockGrid::fillTable(const Row& row, std::size_t first) {
    std::size_t k = first;
    for (std::size_t c = 0; c <= row.columns; ++c) {
        while (k < row.end && columnIn(row, leftEdge[k]) < double(c)) ++k;
        columnStart.push_back(std::uint32_t(k));
    }
}

BlockGrid::Range BlockGrid::rowsMeeting(Span y) const {
    // A row meets y when its top lies between y.lo less a block's height and y.hi.
    const auto first =
        std::lower_bound(rowTop.begin(), rowTop.end(), nearEdgeReaching(y.lo, largest.y));
    const auto last = std::upper_bound(rowTop.begin(), rowTop.end(), y.hi);
    const std::size_t from = std::size_t(first - rowTop.begin());
    return {from, std::max(from, std::size_t(last - rowTop.begin()))};
}

BlockGrid::Range BlockGrid::runInRow(std::size_t r, Span x) const {
    // The blocks whose left edge lies between x.lo less a block's width and
    // x.hi: by their columns in the table, or by a search in the tail.
    const Row& row = rows[r];
    const double lo = nearEdgeReaching(x.lo, largest.x);
    const double from = columnIn(row, lo), to = columnIn(row, x.hi) + 1;
    const double columns = double(row.columns);
    const std::uint32_t* starts = &columnStart[row.table];
    const std::size_t first =
        from < columns ? starts[from > 0 ? std::size_t(from) : 0] : inTail(row, lo, false);
    const std::size_t last =
        to <= columns ? starts[to > 0 ? std::size_t(to) : 0] : inTail(row, x.hi, true);
    return {first, std::max(first, last)};
}

std::size_t BlockGrid::inTail(const Row& row, double x, bool past) const {
    const float* begin = leftEdge.data() + columnStart[row.table + row.columns];
    const float* end = leftEdge.data() + row.end;
    const float* at = past ? std::upper_bound(begin, end, x) : std::lower_bound(begin, end, x);
    return std::size_t(at - leftEdge.data());
}

double BlockGrid::columnIn(const Row& row, double x) const {
    return std::floor((x - row.origin) / pitch);
}

Span BlockGrid::reach(float a, float b) const {
    // The manifold's own centre and half-extent, in single precision.
    const float mid = (a + b) / 2;
    const float half = std::fabs(b - a) / 2;
    // An infinite centre of a finite box is infinitely far from every block held.
    if (std::isinf(mid) && std::isfinite(half)) return {mid, mid};
    // A pixel, or more where the figures are so large that rounding is coarser.
    const double margin =
        1.0 + (std::fabs(double(mid)) + half + std::max(largest.x, largest.y)) * kRelativeSlack;
    return span(double(mid) - half - margin, double(mid) + half + margin);
}

Span BlockGrid::viewSpan(float from, float to) const {
    const double margin =
        2.0 + (std::fabs(double(from)) + std::fabs(double(to)) + std::max(largest.x, largest.y)) *
                  kRelativeSlack * 16;
    return span(double(from) - margin, double(to) + margin);
}
