#include "blockGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const double kInfinity = std::numeric_limits<double>::infinity();

// Relative slack that covers single-precision rounding many times over.
const double kRelativeSlack = 1.0 / (1 << 20);

}  // namespace

Span span(double lo, double hi) {
    if (std::isnan(lo) || std::isnan(hi)) return {-kInfinity, kInfinity};
    return {lo, hi};
}

bool BlockGrid::canHold(const Object& block) {
    const glm::vec2 far = block.position + block.size;
    // Comparisons that NaN fails, so a NaN anywhere refuses the block.
    return std::isfinite(far.x) && std::isfinite(far.y) && block.size.x > 0 &&
           block.size.y > 0 && std::isfinite(block.position.x) && std::isfinite(block.position.y);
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
    std::vector<std::size_t> rowStart;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Object& block = *blocks[i];
        if (rowTop.empty() || block.position.y != rowTop.back()) {
            rowTop.push_back(block.position.y);
            rowStart.push_back(i);
        }
        largest = glm::max(largest, block.size);
        const glm::vec2 far = glm::max(glm::abs(block.position), glm::abs(block.position + block.size));
        magnitude = std::max({magnitude, double(far.x), double(far.y)});
        origin = i == 0 ? block.position.x : std::min(origin, double(block.position.x));
    }
    rowStart.push_back(blocks.size());
    if (largest.x > 0) pitch = largest.x;
    for (const Object* block : blocks)
        columns = std::max(columns, std::size_t((block->position.x - origin) / pitch) + 1);
    columnStart.reserve(rowTop.size() * (columns + 1));
    for (std::size_t r = 0; r < rowTop.size(); ++r) {
        std::size_t k = rowStart[r];
        for (std::size_t c = 0; c <= columns; ++c) {
            while (k < rowStart[r + 1] && blocks[k]->position.x < origin + double(c) * pitch) ++k;
            columnStart.push_back(std::uint32_t(k));
        }
    }
}

BlockGrid::Range BlockGrid::rowsMeeting(Span y) const {
    // A row meets y when its top lies between y.lo less a block's height and y.hi.
    const double slack = magnitude * kRelativeSlack;
    const auto first = std::lower_bound(rowTop.begin(), rowTop.end(), y.lo - largest.y - slack);
    const auto last = std::upper_bound(rowTop.begin(), rowTop.end(), y.hi + slack);
    const std::size_t from = std::size_t(first - rowTop.begin());
    return {from, std::max(from, std::size_t(last - rowTop.begin()))};
}

BlockGrid::Range BlockGrid::runInRow(std::size_t row, Span x) const {
    // A column more on each side than the edges need covers the rounding; a
    // span wholly beyond either end of the table meets nothing.
    const double slack = magnitude * kRelativeSlack;
    const std::size_t from = columnOf(x.lo - largest.x - slack);
    const std::size_t to = x.hi + slack < origin ? 0 : std::min(columnOf(x.hi + slack) + 2, columns);
    const std::uint32_t* starts = &columnStart[row * (columns + 1)];
    const std::size_t first = starts[from > 0 && from < columns ? from - 1 : from];
    return {first, std::max<std::size_t>(first, starts[to])};
}

std::size_t BlockGrid::columnOf(double x) const {
    const double column = std::floor((x - origin) / pitch);
    if (!(column > 0)) return 0;  // NaN too
    return column >= double(columns) ? columns : std::size_t(column);
}

Span BlockGrid::reach(float a, float b) const {
    // The manifold's own centre and half-extent, in single precision.
    const float mid = (a + b) / 2;
    const float half = std::fabs(b - a) / 2;
    // A pixel, or more where the figures are so large that rounding is coarser.
    const double margin =
        1.0 + (double(half) + double(std::max(largest.x, largest.y)) + magnitude) * kRelativeSlack;
    return span(double(mid) - half - margin, double(mid) + half + margin);
}

Span BlockGrid::viewSpan(float from, float to) const {
    const double margin =
        2.0 + (std::fabs(double(from)) + std::fabs(double(to)) + magnitude) * kRelativeSlack * 16;
    return span(double(from) - margin, double(to) + margin);
}
