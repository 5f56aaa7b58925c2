#pragma once
// The level's terrain: reads the map file and creates one block per non-empty
// cell of the first W columns (W = codes in the first row), row by row, at
// (blocksize.x * j * 0.99, blocksize.y * i). Cells missing from a short row are
// empty. A missing map gives no rows and no blocks, and no message. Each
// block's coveredFaces names its faces that lie against a neighbouring cell's
// block (above, below, left, right in the map's grid). Once the
// blocks exist it builds, once, the grid the collision pass asks and one
// buffer of every block's quad in list order for drawing. Construction needs
// a current GL 3.3 core context.

#include <vector>

#include <glm/glm.hpp>

#include "blockGrid.h"
#include "logic/quadBatch.h"
#include "logic/spriteRenderer.h"
#include "logic/texture.h"
#include "object.h"

class World {
public:
    Texture Sprite;
    glm::vec2 blocksize;
    std::vector<Object*> objects;
    std::vector<std::vector<unsigned int>> tileData;
    BlockGrid grid;     // where the blocks of objects lie; never changes
    QuadBatch terrain;  // every block's quad, in list order

    World(const char* file, glm::vec2 blockSize);

    // Draws, in list order, the blocks that can show in the view from
    // viewTopLeft to viewBottomRight (world units), with one draw call: the
    // same pixels as every block's drawObject in turn. The caller has set
    // "model" to identity and the camera's "view".
    void drawWorld(SpriteRenderer& renderer, glm::vec2 viewTopLeft, glm::vec2 viewBottomRight);

private:
    void readMap(const char* file);
};
