#include "world.h"

#include <cstdlib>
#include <fstream>
#include <iostream>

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

// Whether cell (i, j) of the map holds a block: within the first row's width
// and its own row's end, and not 0.
bool holdsBlock(const std::vector<std::vector<unsigned int>>& cells, long i, long j) {
    if (i < 0 || j < 0 || std::size_t(i) >= cells.size()) return false;
    const std::size_t width = cells[0].size();
    const std::vector<unsigned int>& row = cells[std::size_t(i)];
    return std::size_t(j) < width && std::size_t(j) < row.size() && row[std::size_t(j)] != 0;
}

// Marks the faces of every block that lie against a neighbouring block of the
// map, so a box pressed into a wall never lands on a face inside it. blocks
// are the map's blocks in the order the cells make them, row by row.
void coverInnerFaces(const std::vector<std::vector<unsigned int>>& cells,
                     const std::vector<Object*>& blocks) {
    std::size_t k = 0;
    for (long i = 0; std::size_t(i) < cells.size(); ++i)
        for (long j = 0; std::size_t(j) < cells[std::size_t(i)].size(); ++j) {
            if (!holdsBlock(cells, i, j)) continue;
            Object& block = *blocks[k++];
            block.coveredFaces = (holdsBlock(cells, i - 1, j) ? kFaceTop : 0u) |
                                 (holdsBlock(cells, i + 1, j) ? kFaceBottom : 0u) |
                                 (holdsBlock(cells, i, j - 1) ? kFaceLeft : 0u) |
                                 (holdsBlock(cells, i, j + 1) ? kFaceRight : 0u);
        }
}

}  // namespace

World::World(const char* file, glm::vec2 blockSize)
    : Sprite(ResourceManager::LoadTexture("../art/terrain/dirt.png", "dirtSheet")),
      blocksize(blockSize) {
    readMap(file);
    coverInnerFaces(tileData, objects);
    reindex();
}

void World::reindex() {
    indexed = BlockGrid::canIndex(objects);
    grid = indexed ? BlockGrid(objects) : BlockGrid();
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

void World::readMap(const char* file) {
    std::ifstream map(file);
    if (map.fail()) return;  // no map: an empty level, and no message
    tileData = readTerrainMap(map);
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
    grid.forEachRun(grid.viewSpan(viewTopLeft.x, viewBottomRight.x),
                    grid.viewSpan(viewTopLeft.y, viewBottomRight.y),
                    [this](std::size_t first, std::size_t last) { terrain.addRun(first, last); });
    terrain.draw(Sprite);
}
