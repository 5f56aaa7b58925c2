#pragma once
// The level's terrain: reads the map file and creates one block per non-empty
// cell of the first W columns (W = codes in the first row), row by row, at
// (blocksize.x * j * 0.99, blocksize.y * i). Cells missing from a short row are
// empty. A missing map gives no rows and no blocks, and no message. Once the
// blocks exist it builds, once, the grid the collision pass asks. Construction
// needs a current GL 3.3 core context.

#include <vector>

#include <glm/glm.hpp>

#include "blockGrid.h"
#include "logic/spriteRenderer.h"
#include "logic/texture.h"
#include "object.h"

class World {
public:
    Texture Sprite;
    glm::vec2 blocksize;
    std::vector<Object*> objects;
    std::vector<std::vector<unsigned int>> tileData;
    BlockGrid grid;  // where the blocks of objects lie; never changes

    World(const char* file, glm::vec2 blockSize);

    // Draws every block in list order; the caller has set "model" to identity.
    void drawWorld(SpriteRenderer& renderer);

private:
    void readMap(const char* file);
};
