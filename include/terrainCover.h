#pragma once
// Which rectangles of the world the terrain hides wholly: every point of them
// lies inside a block whose every drawn texel is opaque (alpha of at least
// 128, the sprite shader's cut-off), so anything drawn there before the
// terrain cannot show. Opacity is taken per block from the texels its UV
// rectangle reaches on the terrain sheet, as the sheet holds them when the
// cover is built; a sheet with no pixels makes no block opaque. Needs a
// current GL context to read the sheet back.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "blockGrid.h"
#include "logic/texture.h"
#include "object.h"

class TerrainCover {
public:
    TerrainCover() = default;
    TerrainCover(const std::vector<Object*>& blocks, const Texture& sheet);

    // True when the opaque blocks of blocks (indexed by grid, the list the
    // cover was built from) hide the closed rectangle topLeft to bottomRight.
    bool hides(const BlockGrid& grid, const std::vector<Object*>& blocks, glm::vec2 topLeft,
               glm::vec2 bottomRight) const;

private:
    std::vector<std::uint8_t> opaque;  // per block of the list, 1 when it hides what it covers

    // How far down from the row's top the opaque blocks of the run [first,
    // last) hide the whole of x from left to right; the row's top when they
    // leave a gap.
    float rowHidesTo(const std::vector<Object*>& blocks, std::size_t first, std::size_t last,
                     float left, float right) const;
};
