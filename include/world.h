#pragma once
// The level's terrain: reads the map file and creates one block per non-empty
// cell of the first W columns (W = codes in the first row), row by row, at
// (blocksize.x * j * 0.99, blocksize.y * i). Cells missing from a short row are
// empty. A missing map gives no rows and no blocks, and no message; a map past
// the level's bounds (terrainMap.h) gives none either, and one line on
// standard output naming the bound and the file. Once the
// blocks exist it sets each block's coveredFaces and builds the grid the
// collision pass asks and one buffer of every block's quad in list order for
// drawing. A face is covered when another block lies across it wholly: past
// it on the outside, touching or overlapping it (a seam that rounding opened
// by a few ulps still counts) and spanning it from end to end, as the
// neighbouring cells of a map do. The faces come from the blocks alone, in
// whatever order the list holds them, so an edited list has the faces of a
// fresh map of the same layout; only blocks within 2^120 of the origin, of
// positive, finite size (BlockGrid::canHold) cover faces or have faces covered. Faces,
// grid and buffer are copies of objects: whoever changes objects calls
// reindex() before the next query or draw, and a query or draw that finds the
// list's length changed since then stops the program with a message instead
// of handing out stale or past-the-end blocks (a block replaced in place
// keeps the length, so only reindex() sees it).
// When a block is one the grid cannot hold, or blocks leave the grid's
// row order (BlockGrid::canIndex), none is indexed (the faces are set all the
// same): every query and draw then walks the whole list, each block drawing
// itself.
// The world owns its blocks (those in objects when it goes, whoever made
// them) and what it built from them: destroying it deletes the blocks and
// the GL objects of the batch, the atlas and the blocks, but not the sheet.
// Construction and destruction need a current GL 3.3 core context.

#include <vector>

#include <glm/glm.hpp>

#include "blockGrid.h"
#include "logic/quadBatch.h"
#include "logic/spriteRenderer.h"
#include "logic/texture.h"
#include "object.h"
#include "terrainAtlas.h"
#include "terrainCover.h"

class World {
public:
    Texture Sprite;
    glm::vec2 blocksize;
    std::vector<Object*> objects;
    std::vector<std::vector<unsigned int>> tileData;
    BlockGrid grid;     // where the blocks of objects lie, as reindex() saw them
    QuadBatch terrain;  // every block's quad, in list order
    TerrainAtlas atlas;  // the level as a few textures, for views it can draw
    TerrainCover cover;  // which blocks hide what lies behind them

    // Loads the terrain sheet and reads the map in file as described above.
    World(const char* file, glm::vec2 blockSize);
    // The level of rows (as readTerrainMap gives them), showing sheet, the
    // terrain sheet already loaded.
    World(std::vector<std::vector<unsigned int>> rows, glm::vec2 blockSize, const Texture& sheet);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Sets the blocks' coveredFaces and rebuilds grid, terrain, atlas and cover
    // from objects; needs a current GL context.
    void reindex();

    // Calls visit(index) in list order for every block whose box the
    // box-against-box manifold can find in contact with box (BlockGrid's
    // forEachTouching), or for every block when they are not indexed.
    template <class Visit>
    void forEachTouching(const c2AABB& box, Visit visit) const {
        checkIndex();
        if (indexed) return grid.forEachTouching(box, visit);
        for (std::size_t i = 0; i < objects.size(); ++i) visit(i);
    }

    // Draws every block in list order: the same pixels as every block's
    // drawObject in turn. The caller has set "model" to identity.
    void drawWorld(SpriteRenderer& renderer);

    // Draws the view from viewTopLeft to viewBottomRight (world units) with
    // the same pixels as every block's drawObject in turn: from the atlas
    // where it takes the view, else, in list order, the blocks that can show
    // in it, with one draw call when they are indexed.
    // The caller has set "model" to identity and the camera's "view".
    void drawWorld(SpriteRenderer& renderer, glm::vec2 viewTopLeft, glm::vec2 viewBottomRight);

    // How far box must move straight up to overlap no block, the least such
    // distance: 0 when it overlaps none. Boxes are taken by centre and
    // absolute half-extent, as the manifold takes them; touching is not
    // overlapping, so a box standing on a block stays where it is.
    float riseToClear(const c2AABB& box) const;

    // True when the terrain, drawn later, hides the closed rectangle topLeft
    // to bottomRight (world units) wholly; see TerrainCover.
    bool hides(glm::vec2 topLeft, glm::vec2 bottomRight) const {
        checkIndex();
        return cover.hides(grid, objects, topLeft, bottomRight);
    }

private:
    bool indexed = false;         // whether grid and terrain hold the blocks
    std::size_t indexedCount = 0;  // the length of objects at the last reindex()

    // The rows of the map in file: none when it is missing, unreadable or
    // past the level's bounds (which alone prints its line).
    static std::vector<std::vector<unsigned int>> readMap(const char* file);
    // Creates a block for every non-empty cell of tileData.
    void placeBlocks();
    // Stops the program with a message when objects has changed length since reindex().
    void checkIndex() const;
};
