#pragma once
// The level's terrain: reads the map file and creates one block per non-empty
// cell of the first W columns (W = codes in the first row), row by row, at
// (blocksize.x * j * 0.99, blocksize.y * i). Cells missing from a short row are
// empty. A missing map gives no rows and no blocks, and no message. Once the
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
#include "terrainAtlas.h"

class World {
public:
    Texture Sprite;
    glm::vec2 blocksize;
    std::vector<Object*> objects;
    std::vector<std::vector<unsigned int>> tileData;
    BlockGrid grid;     // where the blocks of objects lie; never changes
    QuadBatch terrain;  // every block's quad, in list order
    TerrainAtlas atlas; // the level as a few textures, for views it can draw

    World(const char* file, glm::vec2 blockSize);

    // Draws the view from viewTopLeft to viewBottomRight (world units) with
    // the same pixels as every block's drawObject in turn: from the atlas
    // where it takes the view, else, in list order, the blocks that can show
    // in it, with one draw call. The caller has set
    // "model" to identity and the camera's "view".
    void drawWorld(SpriteRenderer& renderer, glm::vec2 viewTopLeft, glm::vec2 viewBottomRight);

private:
    void readMap(const char* file);
};
