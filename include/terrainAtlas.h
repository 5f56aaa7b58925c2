#pragma once
// The terrain drawn at the cost of a few large quads: the level's cells copied
// once, at the sheet's own texel size, into textures of 64 x 64 cells
// (made when first in view, the least recently used dropped past 16), and the
// view drawn from them as one quad per run of blocks down a map column. A
// view that meets more than 16 of them is left to the plain drawing, so no
// texture is dropped while the view still uses it.
//
// Why that gives every block's own pixels: a column's quad has the blocks'
// very left and right edge values, so the rasteriser covers the same pixels,
// and the rows of a column share its texel grid. Drawing column by column
// keeps what list order decides, since blocks overlap only their neighbour in
// the same row (by 1 %), which lies in the next column. What the two ways
// could decide apart are only the pixel centres within a hair of a texel or
// row boundary, where rounding picks the side: a column with such a boundary
// in view is drawn block by block, and a view whose rows have one, or whose
// viewport is not one pixel per world unit, is left to the plain drawing.
// A picture mixed by area (AreaTextures::mixing set) is the exception to the
// last: its shader takes the texel at each picture pixel's centre from the
// quad's corners, so the chunks show the blocks' texels at any scale, and
// it mixes across a strip's row boundaries where blocks keep a hard edge.
//
// Usable when the blocks are those World makes: one size, positive, each at
// its map cell, row by row and left to right; and with a sheet of 10 x 10
// tiles of at most 16 x 16 texels, each texel shown at least 2 pixels wide
// and tall with nearest magnification. The sheet's pixels are read once per
// sheet (by GL name). Columns holding a block type outside 0 to 99 are
// always drawn block by block. The chunks' textures are the atlas's own:
// reindexing or destroying it deletes them (moving it hands them over). Needs
// a current GL 3.3 core context to draw and to be destroyed; the caller has
// the sprite shader in use with "model" the identity and the camera's "view".

#include <cstdint>
#include <vector>

#include <glad/gl.h>
#include <glm/glm.hpp>

#include "logic/quadBatch.h"
#include "logic/texture.h"
#include "object.h"

class TerrainAtlas {
public:
    // Indexes blocks by map cell, forgetting any earlier index and its
    // chunks; blocks of another layout leave it unusable, so that draw always
    // declines.
    void index(const std::vector<Object*>& blocks, glm::vec2 blockSize);

    // Draws the terrain of the view from viewTopLeft to viewBottomRight (world
    // units, one per pixel) with sheet, falling back to blocks' quads of
    // `blocks` (every block's quad in list order) for the columns that need
    // it. Returns false, having drawn nothing, when the view must be drawn
    // the plain way.
    bool draw(glm::vec2 viewTopLeft, glm::vec2 viewBottomRight, QuadBatch& blocks,
              const Texture& sheet);

    // Whether the last index() found every block on its own map cell, in a
    // map of cellRows() x cellColumns() cells; then blockIn gives the list
    // index of the block in a cell, or kEmpty.
    bool onCells() const { return usable; }
    std::size_t cellRows() const { return rows; }
    std::size_t cellColumns() const { return columns; }
    std::uint32_t blockIn(std::size_t row, std::size_t column) const {
        return cellBlock[row * columns + column];
    }
    static constexpr std::uint32_t kEmpty = ~std::uint32_t(0);

private:
    struct Run {  // consecutive blocks down a column: rows [first, last)
        std::uint32_t first, last;
    };
    // One texture of up to kChunkCells x kChunkCells cells, which the chunk
    // owns: deleted with it, and any copy made of it for mixing.
    struct Chunk {
        std::size_t column, row;  // of its first cell
        Texture texture;
        std::uint64_t lastUse;

        Chunk(std::size_t column, std::size_t row, Texture texture, std::uint64_t lastUse);
        ~Chunk();
        Chunk(Chunk&& other) noexcept;  // other is left holding no texture
        Chunk& operator=(Chunk&& other) noexcept;
        Chunk(const Chunk&) = delete;
        Chunk& operator=(const Chunk&) = delete;
    };
    // One step of the drawing, in column order: quads of a chunk, or blocks.
    struct Segment {
        std::size_t chunk;        // index into chunks; kBlocks for blocks
        std::size_t first, last;  // quads of strips, or entries of fallbackBlocks
    };
    static constexpr std::size_t kBlocks = ~std::size_t(0);

    bool usable = false;
    glm::vec2 blockSize{0.0f};
    std::size_t columns = 0, rows = 0;
    std::vector<std::uint32_t> cellBlock;  // list index per cell, row by row; kEmpty when none
    std::vector<std::int8_t> cellType;     // block type per cell, 0 to 99 where regular
    std::vector<std::vector<Run>> columnRuns;
    std::vector<bool> irregularColumn;  // holds a type outside 0 to 99

    // The sheet the chunks were copied from, its pixels, and its tile size in texels.
    GLuint sheetId = 0;
    std::vector<unsigned char> sheetPixels;
    glm::ivec2 tileTexels{0};
    std::vector<Chunk> chunks;
    std::uint64_t uses = 0;

    // Per-frame storage, kept from frame to frame.
    QuadBatch strips;
    std::vector<GLfloat> stripVertices;
    std::vector<Segment> segments;
    std::vector<std::size_t> fallbackBlocks;

    // Reads the sheet's pixels when it is another sheet than the chunks'
    // (dropping them); false when the sheet is not one the atlas can copy.
    bool readSheet(const Texture& sheet);
    // Drops the chunks and the pixels they were copied from; next is the sheet to come.
    void forgetSheet(GLuint next);
    // The chunk holding cell (column, row), copied now if it is not at hand.
    std::size_t chunkAt(std::size_t column, std::size_t row);
    // A new texture of the chunk whose first cell is (column, row).
    Texture copyChunk(std::size_t column, std::size_t row) const;
    // Edges of a column and top of a row, the very floats the blocks have.
    float columnLeft(std::size_t column) const;
    float columnRight(std::size_t column) const;
    float rowTop(std::size_t row) const;
    // Whether a pixel centre of the view whose top-left is at lies within a
    // hair of one of the column's texel boundaries, or of those of the rows
    // [first, last).
    bool columnNearTie(std::size_t column, float at) const;
    bool rowsNearTie(std::size_t first, std::size_t last, float at) const;
    // Adds one column's part of the rows [firstRow, lastRow) to the segments:
    // its strips, or its blocks when byBlocks.
    void addColumn(std::size_t column, std::size_t firstRow, std::size_t lastRow, bool byBlocks);
    // Adds the quad of the blocks in rows [firstRow, lastRow) of a column.
    void addStrip(std::size_t column, std::size_t firstRow, std::size_t lastRow);
    // Draws the frame's segments in order: each run of strips of one chunk
    // with one call, each column of blocks with one call.
    void drawSegments(QuadBatch& blocks, const Texture& sheet);
};
