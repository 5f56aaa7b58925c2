#include "world.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <utility>

#include "logic/resourceManager.h"
#include "terrainMap.h"

namespace {

// Every block's quad as its own buffer holds it, in list order.
std::vector<GLfloat> quadsOf(const std::vector<Object*>& blocks) {
    std::vector<GLfloat> all;
    all.reserve(blocks.size() * 16);
    for (const Object* block : blocks)
        all.insert(all.end(), block->vertices, block->vertices + 16);
    return all;
}

// Relative slack for a seam between neighbours, which rounding of their
// positions may open by an ulp or two.
const double kSeamSlack = 1.0 / (1 << 20);

// One face of a block: its bit, the axis it faces along (0 x, 1 y), and
// whether it is the far side on that axis (bottom, right).
struct Face {
    unsigned bit;
    int axis;
    bool far;
};
const Face kFaces[] = {
    {kFaceTop, 1, false}, {kFaceBottom, 1, true}, {kFaceLeft, 0, false}, {kFaceRight, 0, true}};

// Where face lies on its axis.
double faceAt(const Object& block, const Face& face) {
    const c2AABB& box = block.objectBody;
    return face.axis == 0 ? (face.far ? box.max.x : box.min.x) : (face.far ? box.max.y : box.min.y);
}
// How far a seam at coordinate at may open by rounding.
double seamSlack(double at) { return std::fabs(at) * kSeamSlack; }

// Whether other lies across face of block wholly: it reaches past the face on
// the outside, its near side reaches the face (within the seam slack), and it
// spans the face from end to end (so never the block itself).
bool liesAcross(const Object& other, const Object& block, const Face& face) {
    const c2AABB& a = block.objectBody;
    const c2AABB& b = other.objectBody;
    const bool spans = face.axis == 0 ? b.min.y <= a.min.y && b.max.y >= a.max.y
                                      : b.min.x <= a.min.x && b.max.x >= a.max.x;
    if (!spans) return false;
    const double at = faceAt(block, face);
    const double lo = face.axis == 0 ? b.min.x : b.min.y, hi = face.axis == 0 ? b.max.x : b.max.y;
    if (face.far) return hi > at && lo <= at + seamSlack(at);
    return lo < at && hi >= at - seamSlack(at);
}

// The strip just outside face that a block lying across it meets, as (x, y).
std::pair<Span, Span> stripOutside(const Object& block, const Face& face) {
    const c2AABB& box = block.objectBody;
    const double at = faceAt(block, face), slack = seamSlack(at);
    const Span across = face.far ? span(at, at + slack) : span(at - slack, at);
    if (face.axis == 0) return {across, span(box.min.y, box.max.y)};
    return {span(box.min.x, box.max.x), across};
}

// Adds to each block's coveredFaces the faces another block lies across;
// grid indexes blocks, which are in its row order.
void coverFacesOf(const std::vector<Object*>& blocks, const BlockGrid& grid) {
    for (Object* block : blocks)
        for (const Face& face : kFaces) {
            const auto [x, y] = stripOutside(*block, face);
            grid.forEachRun(x, y, [&](std::size_t first, std::size_t last) {
                for (std::size_t i = first; i < last; ++i)
                    if (liesAcross(*blocks[i], *block, face)) block->coveredFaces |= face.bit;
            });
        }
}

// The faces of blocks each on its own map cell (cells): there a block lies
// across a face exactly when it fills the neighbouring cell beyond that face,
// as long as the map is within the level's bounds, where floats still part
// every cell from the next.
void coverFacesOnCells(const std::vector<Object*>& blocks, const TerrainAtlas& cells) {
    const std::size_t rows = cells.cellRows(), columns = cells.cellColumns();
    const auto filled = [&cells](std::size_t i, std::size_t j) {
        return cells.blockIn(i, j) != TerrainAtlas::kEmpty;
    };
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t j = 0; j < columns; ++j) {
            const std::uint32_t k = cells.blockIn(i, j);
            if (k == TerrainAtlas::kEmpty) continue;
            unsigned faces = 0;
            if (i > 0 && filled(i - 1, j)) faces |= kFaceTop;
            if (i + 1 < rows && filled(i + 1, j)) faces |= kFaceBottom;
            if (j > 0 && filled(i, j - 1)) faces |= kFaceLeft;
            if (j + 1 < columns && filled(i, j + 1)) faces |= kFaceRight;
            blocks[k]->coveredFaces = faces;
        }
}

// Sets every block's coveredFaces to the faces another block lies across, so a
// box pressed into rock never lands on a seam inside it; grid indexes blocks
// when indexed, cells places them when it found them on their map cells.
// Only blocks a grid can hold take part: any other has no face covered and
// covers none.
void coverInnerFaces(const std::vector<Object*>& blocks, bool indexed, const BlockGrid& grid,
                     const TerrainAtlas& cells) {
    for (Object* block : blocks) block->coveredFaces = 0;
    if (cells.onCells() && cells.cellRows() <= kMapMostRows &&
        cells.cellColumns() <= kMapMostColumns)
        return coverFacesOnCells(blocks, cells);
    if (indexed) return coverFacesOf(blocks, grid);
    std::vector<Object*> solid;
    for (Object* block : blocks)
        if (BlockGrid::canHold(*block)) solid.push_back(block);
    // In a grid's row order, whatever order the list holds them in; blocks at
    // one place may come in any order, since each is tested against all.
    std::sort(solid.begin(), solid.end(), [](const Object* a, const Object* b) {
        return a->position.y < b->position.y ||
               (a->position.y == b->position.y && a->position.x < b->position.x);
    });
    coverFacesOf(solid, BlockGrid(solid));
}

}  // namespace

World::World(const char* file, glm::vec2 blockSize)
    : Sprite(ResourceManager::LoadTexture("../art/terrain/dirt.png", "dirtSheet")),
      blocksize(blockSize),
      tileData(readMap(file)) {
    placeBlocks();
    reindex();
}

World::World(std::vector<std::vector<unsigned int>> rows, glm::vec2 blockSize,
             const Texture& sheet)
    : Sprite(sheet), blocksize(blockSize), tileData(std::move(rows)) {
    placeBlocks();
    reindex();
}

World::~World() {
    for (Object* block : objects) delete block;
}

void World::reindex() {
    indexed = BlockGrid::canIndex(objects);
    grid = indexed ? BlockGrid(objects) : BlockGrid();
    atlas.index(objects, blocksize);
    coverInnerFaces(objects, indexed, grid, atlas);
    terrain.upload(indexed ? quadsOf(objects) : std::vector<GLfloat>());
    cover = indexed ? TerrainCover(objects, Sprite) : TerrainCover();
    indexedCount = objects.size();
}

void World::checkIndex() const {
    if (objects.size() == indexedCount) return;
    std::cerr << "World: objects went from " << indexedCount << " to " << objects.size()
              << " blocks without a reindex(), so the grid and the terrain batch are stale"
              << std::endl;
    std::abort();
}

std::vector<std::vector<unsigned int>> World::readMap(const char* file) {
    std::ifstream map(file);
    if (map.fail()) return {};  // no map: an empty level, and no message
    MapBound passed = MapBound::none;
    std::vector<std::vector<unsigned int>> rows = readTerrainMap(map, &passed);
    if (passed != MapBound::none)
        std::cout << refusalLine(file, passed) << std::endl;  // and an empty level
    return rows;
}

void World::placeBlocks() {
    const std::size_t width = tileData.empty() ? 0 : tileData[0].size();
    for (std::size_t i = 0; i < tileData.size(); ++i) {
        const std::vector<unsigned int>& row = tileData[i];
        // A row shorter than the first has empty cells past its end.
        for (std::size_t j = 0; j < width && j < row.size(); ++j) {
            if (row[j] == 0) continue;
            // Columns step by 99 % of a block, so neighbours overlap slightly.
            glm::vec2 position((blocksize.x * float(j)) * 0.99f, blocksize.y * float(i));
            objects.push_back(new Object(Sprite, position, blocksize, blockTypeOf(row[j])));
        }
    }
}

float World::riseToClear(const c2AABB& box) const {
    // By centre and absolute half-extent: a box with crossed corners has its true extent.
    const auto extent = [](const c2AABB& b) {
        return c2AABB{{std::min(b.min.x, b.max.x), std::min(b.min.y, b.max.y)},
                      {std::max(b.min.x, b.max.x), std::max(b.min.y, b.max.y)}};
    };
    c2AABB at = extent(box);
    const float height = at.max.y - at.min.y, bottom = at.max.y;
    bool risen = false;
    for (;;) {
        // Every block it overlaps must end up below it: its bottom goes to the highest top.
        float highestTop = at.max.y;
        bool overlaps = false;
        forEachTouching(at, [&](std::size_t i) {
            const c2AABB b = extent(objects[i]->objectBody);
            if (b.min.x < at.max.x && at.min.x < b.max.x && b.min.y < at.max.y && at.min.y < b.max.y) {
                highestTop = std::min(highestTop, b.min.y);
                overlaps = true;
            }
        });
        if (!overlaps) return risen ? bottom - at.max.y : 0.0f;
        at.max.y = highestTop;
        at.min.y = highestTop - height;
        risen = true;
    }
}

void World::drawWorld(SpriteRenderer& renderer) {
    checkIndex();
    if (!indexed) {
        for (Object* block : objects) block->drawObject(renderer);
        return;
    }
    terrain.addRun(0, objects.size());
    terrain.draw(Sprite);
}

void World::drawWorld(SpriteRenderer& renderer, glm::vec2 viewTopLeft, glm::vec2 viewBottomRight) {
    // Without the grid nothing says which blocks lie outside the view.
    if (!indexed) return drawWorld(renderer);
    checkIndex();
    if (atlas.draw(viewTopLeft, viewBottomRight, terrain, Sprite)) return;
    grid.forEachRun(grid.viewSpan(viewTopLeft.x, viewBottomRight.x),
                    grid.viewSpan(viewTopLeft.y, viewBottomRight.y),
                    [this](std::size_t first, std::size_t last) { terrain.addRun(first, last); });
    terrain.draw(Sprite);
}
