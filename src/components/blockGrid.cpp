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

BlockGrid::BlockGrid(const std::vector<Object*>& blocks) {
    left.reserve(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Object& block = *blocks[i];
        if (rowTop.empty() || block.position.y != rowTop.back()) {
            rowTop.push_back(block.position.y);
            rowStart.push_back(i);
        }
        left.push_back(block.position.x);
        largest = glm::max(largest, block.size);
        const glm::vec2 far = glm::max(glm::abs(block.position), glm::abs(block.position + block.size));
        magnitude = std::max({magnitude, double(far.x), double(far.y)});
    }
    rowStart.push_back(blocks.size());
}

BlockGrid::Rows BlockGrid::rowsMeeting(Span y) const {
    // A row meets y when its top lies between y.lo less a block's height and y.hi.
    const double slack = magnitude * kRelativeSlack;
    const auto first = std::lower_bound(rowTop.begin(), rowTop.end(), y.lo - largest.y - slack);
    const auto last = std::upper_bound(rowTop.begin(), rowTop.end(), y.hi + slack);
    const std::size_t from = std::size_t(first - rowTop.begin());
    return {from, std::max(from, std::size_t(last - rowTop.begin()))};
}

BlockGrid::Run BlockGrid::runInRow(std::size_t row, Span x) const {
    const double slack = magnitude * kRelativeSlack;
    const auto begin = left.begin() + std::ptrdiff_t(rowStart[row]);
    const auto end = left.begin() + std::ptrdiff_t(rowStart[row + 1]);
    const auto first = std::lower_bound(begin, end, x.lo - largest.x - slack);
    const auto last = std::upper_bound(first, end, x.hi + slack);
    return {std::size_t(first - left.begin()), std::size_t(last - left.begin())};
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
