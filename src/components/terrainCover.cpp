#include "terrainCover.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace {

// The shader drops texels of alpha below one half: 127 of 255 and less.
const std::uint8_t kLeastOpaqueAlpha = 128;

// A rectangle's edge within this of a texel edge lies on it: the rounding of
// the UVs (0.1 * 80 is not quite 8) must not bring in the next tile's texels.
const float kEdgeSlack = 1e-3f;

// The texels [first, last] that coordinates from lo to hi (in texels) reach.
void texelRange(float lo, float hi, int& first, int& last) {
    first = int(std::floor(lo + kEdgeSlack));
    last = std::max(first, int(std::ceil(hi - kEdgeSlack)) - 1);
}

// The sheet's alpha channel, row by row from the top.
std::vector<std::uint8_t> alphaOf(const Texture& sheet) {
    const std::vector<unsigned char> rgba = sheet.pixels();
    std::vector<std::uint8_t> alpha(rgba.size() / 4);
    for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = rgba[4 * i + 3];
    return alpha;
}

// Whether every texel the UV rectangle reaches, wrapping as the sheet repeats, is opaque.
bool opaqueRectangle(const std::vector<std::uint8_t>& alpha, int width, int height, glm::vec4 uv) {
    int column0, column1, row0, row1;
    texelRange(std::min(uv.x, uv.z) * width, std::max(uv.x, uv.z) * width, column0, column1);
    texelRange(std::min(uv.y, uv.w) * height, std::max(uv.y, uv.w) * height, row0, row1);
    // A rectangle wider than the sheet reaches every texel once over.
    column1 = std::min(column1, column0 + width - 1);
    row1 = std::min(row1, row0 + height - 1);
    for (int row = row0; row <= row1; ++row)
        for (int column = column0; column <= column1; ++column) {
            const int r = ((row % height) + height) % height;
            const int c = ((column % width) + width) % width;
            if (alpha[std::size_t(r) * width + c] < kLeastOpaqueAlpha) return false;
        }
    return true;
}

}  // namespace

TerrainCover::TerrainCover(const std::vector<Object*>& blocks, const Texture& sheet)
    : opaque(blocks.size(), 0) {
    if (sheet.Width == 0 || sheet.Height == 0) return;
    const std::vector<std::uint8_t> alpha = alphaOf(sheet);
    // Blocks of one type share their rectangle: look each one up once.
    std::map<std::array<float, 4>, bool> known;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const glm::vec4 uv = blocks[i]->spriteUVs;
        const std::array<float, 4> key{uv.x, uv.y, uv.z, uv.w};
        auto found = known.find(key);
        if (found == known.end())
            found = known.emplace(key, opaqueRectangle(alpha, int(sheet.Width),
                                                       int(sheet.Height), uv)).first;
        opaque[i] = found->second;
    }
}

bool TerrainCover::hides(const BlockGrid& grid, const std::vector<Object*>& blocks,
                         glm::vec2 topLeft, glm::vec2 bottomRight) const {
    if (opaque.size() != blocks.size()) return false;
    // Rows come top to bottom. The rectangle is hidden down to hiddenTo; a
    // row extends that when it starts no lower and hides the whole width.
    float hiddenTo = topLeft.y;
    bool stuck = false;  // a row began below hiddenTo: so will every later one
    grid.forEachRun(span(topLeft.x, bottomRight.x), span(topLeft.y, bottomRight.y),
                    [&](std::size_t first, std::size_t last) {
                        if (stuck || hiddenTo > bottomRight.y) return;
                        if (blocks[first]->position.y > hiddenTo) {
                            stuck = true;
                            return;
                        }
                        hiddenTo = std::max(
                            hiddenTo, rowHidesTo(blocks, first, last, topLeft.x, bottomRight.x));
                    });
    return hiddenTo > bottomRight.y;
}

float TerrainCover::rowHidesTo(const std::vector<Object*>& blocks, std::size_t first,
                               std::size_t last, float left, float right) const {
    const float top = blocks[first]->position.y;
    float hiddenRight = left;  // the opaque blocks so far hide [left, hiddenRight)
    float bottom = INFINITY;
    for (std::size_t i = first; i < last && hiddenRight <= right; ++i) {
        const Object& block = *blocks[i];
        const float blockRight = block.position.x + block.size.x;
        if (!opaque[i] || blockRight <= hiddenRight) continue;
        if (block.position.x > hiddenRight || block.position.y != top) return top;
        hiddenRight = blockRight;
        bottom = std::min(bottom, block.position.y + block.size.y);
    }
    return hiddenRight > right ? bottom : top;
}
