#include "terrainAtlas.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "logic/areaTextures.h"
#include "logic/quad.h"

namespace {

// A chunk's cells across and down: a screen's width, so a new level's first
// view copies little more than the cells it shows.
const std::size_t kChunkCells = 64;
const std::size_t kMostChunks = 16;  // two views' worth and more
const std::size_t kTileColumns = 10, kTileRows = 10;
const int kMostTileTexels = 16;
const float kColumnPitch = 0.99f;  // as World places the columns

// A pixel centre this close to a boundary, in pixels, may be put on either
// side of it by rounding: the snap of the vertices to the rasteriser's grid
// (half of 1/256 pixel) and the float transform and interpolation, whose error
// grows with the size of the figures (2^-20 of them, a screen's width
// included, is several times the error of the few float operations involved).
double tieBand(double boundary, double at) {
    return 1.0 / 128 + (std::fabs(boundary) + std::fabs(at) + 4096.0) / double(1 << 20);
}

// Whether a pixel centre (at + n + 0.5 for an integer n) lies within the tie band of boundary.
bool nearTie(double boundary, double at) {
    const double t = boundary - double(at) - 0.5;
    return std::fabs(t - std::nearbyint(t)) < tieBand(boundary, at);
}

// Indices [first, last) of the cells, counted count to an axis with the given
// pitch and size, that can show between from and to: a cell more on each side.
std::pair<std::size_t, std::size_t> cellsMeeting(double from, double to, double pitch,
                                                 double size, std::size_t count) {
    const double first = std::floor((from - size) / pitch) - 1;
    const double last = std::floor(to / pitch) + 2;
    const auto clamp = [count](double i) {
        return i <= 0 ? std::size_t(0) : i >= double(count) ? count : std::size_t(i);
    };
    return {clamp(first), clamp(last)};
}

// The chunks of kChunkCells cells along an axis that cells [first, last) meet.
std::size_t chunksMeeting(std::size_t first, std::size_t last) {
    return last <= first ? 0 : (last - 1) / kChunkCells - first / kChunkCells + 1;
}

}  // namespace

void TerrainAtlas::index(const std::vector<Object*>& blocks, glm::vec2 size) {
    // What an earlier index knew goes, its chunks with it.
    usable = false;
    rows = columns = 0;
    forgetSheet(0);
    blockSize = size;
    if (!(size.x > 0 && size.y > 0 && std::isfinite(size.x) && std::isfinite(size.y))) return;
    // First the map's extent, checking that every block sits on its cell.
    std::vector<std::pair<std::size_t, std::size_t>> cells;  // (row, column) per block
    cells.reserve(blocks.size());
    for (const Object* block : blocks) {
        const double i = std::nearbyint(double(block->position.y) / size.y);
        const double j = std::nearbyint(double(block->position.x) / (double(size.x) * kColumnPitch));
        if (!(i >= 0 && j >= 0 && i < 1e7 && j < 1e7) || block->size != size) return;
        const std::pair<std::size_t, std::size_t> cell{std::size_t(i), std::size_t(j)};
        if (block->position != glm::vec2(columnLeft(cell.second), rowTop(cell.first))) return;
        if (!cells.empty() && cell <= cells.back()) return;  // not row by row, left to right
        cells.push_back(cell);
        rows = std::max(rows, cell.first + 1);
        columns = std::max(columns, cell.second + 1);
    }
    // A map mostly of air would cost far more cells than blocks: leave it plain.
    if (double(rows) * double(columns) > 64.0 * double(blocks.size()) + double(1 << 20)) return;
    cellBlock.assign(rows * columns, kEmpty);
    cellType.assign(rows * columns, 0);
    irregularColumn.assign(columns, false);
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const auto [i, j] = cells[k];
        const int type = blocks[k]->blockType;
        cellBlock[i * columns + j] = std::uint32_t(k);
        cellType[i * columns + j] = std::int8_t(type >= 0 && type < 100 ? type : 0);
        if (type < 0 || type >= 100) irregularColumn[j] = true;
    }
    columnRuns.assign(columns, {});
    for (std::size_t j = 0; j < columns; ++j)
        for (std::size_t i = 0; i < rows; ++i) {
            if (cellBlock[i * columns + j] == kEmpty) continue;
            std::vector<Run>& runs = columnRuns[j];
            if (!runs.empty() && runs.back().last == i)
                ++runs.back().last;
            else
                runs.push_back({std::uint32_t(i), std::uint32_t(i + 1)});
        }
    usable = true;
}

float TerrainAtlas::columnLeft(std::size_t column) const {
    return (blockSize.x * float(column)) * kColumnPitch;
}

float TerrainAtlas::columnRight(std::size_t column) const {
    return columnLeft(column) + blockSize.x;
}

float TerrainAtlas::rowTop(std::size_t row) const { return blockSize.y * float(row); }

void TerrainAtlas::forgetSheet(GLuint next) {
    chunks.clear();
    sheetPixels.clear();
    sheetId = next;
}

bool TerrainAtlas::readSheet(const Texture& sheet) {
    if (sheet.ID == sheetId && !sheetPixels.empty()) return true;
    forgetSheet(sheet.ID);
    if (sheet.Width == 0 || sheet.Width % kTileColumns != 0 || sheet.Height % kTileRows != 0)
        return false;
    tileTexels = glm::ivec2(sheet.Width / kTileColumns, sheet.Height / kTileRows);
    // A block must show its texels magnified at least twice, as nearest texels,
    // so that the chunks' nearest texels are what it shows; small tiles also
    // keep a chunk within 16 MB.
    const glm::vec2 magnified = blockSize / glm::vec2(tileTexels);
    if (sheet.Filter_Mag != GL_NEAREST || magnified.x < 2 || magnified.y < 2 ||
        tileTexels.x > kMostTileTexels || tileTexels.y > kMostTileTexels)
        return false;
    sheetPixels = sheet.pixels();
    return true;
}

Texture TerrainAtlas::copyChunk(std::size_t column, std::size_t row) const {
    const std::size_t across = std::min(kChunkCells, columns - column);
    const std::size_t down = std::min(kChunkCells, rows - row);
    const std::size_t tw = std::size_t(tileTexels.x), th = std::size_t(tileTexels.y);
    const std::size_t width = across * tw, sheetWidth = tw * kTileColumns;
    std::vector<unsigned char> texels(width * down * th * 4, 0);  // empty cells: see-through
    for (std::size_t i = 0; i < down; ++i)
        for (std::size_t j = 0; j < across; ++j) {
            const std::size_t cell = (row + i) * columns + column + j;
            if (cellBlock[cell] == kEmpty) continue;
            // Type b shows the sheet's tile in column b mod 10, row b div 10.
            const std::size_t tileX = std::size_t(cellType[cell]) % kTileColumns * tw;
            const std::size_t tileY = std::size_t(cellType[cell]) / kTileColumns * th;
            for (std::size_t y = 0; y < th; ++y)
                std::copy_n(&sheetPixels[((tileY + y) * sheetWidth + tileX) * 4], tw * 4,
                            &texels[((i * th + y) * width + j * tw) * 4]);
        }
    Texture texture;
    texture.Filter_Min = texture.Filter_Mag = GL_NEAREST;
    texture.Wrap_S = texture.Wrap_T = GL_CLAMP_TO_EDGE;
    texture.generate(GLuint(width), GLuint(down * th), texels.data());
    return texture;
}

TerrainAtlas::Chunk::Chunk(std::size_t column, std::size_t row, Texture texture,
                           std::uint64_t lastUse)
    : column(column), row(row), texture(texture), lastUse(lastUse) {}

TerrainAtlas::Chunk::~Chunk() {
    if (texture.ID == 0) return;  // moved from
    // Its name may come back for another chunk: no copy of this one may serve it.
    AreaTextures::forget(texture.ID);
    glDeleteTextures(1, &texture.ID);
}

TerrainAtlas::Chunk::Chunk(Chunk&& other) noexcept
    : column(other.column), row(other.row), texture(other.texture), lastUse(other.lastUse) {
    other.texture.ID = 0;
}

TerrainAtlas::Chunk& TerrainAtlas::Chunk::operator=(Chunk&& other) noexcept {
    // Swapped, so other's destructor deletes the texture this one held.
    std::swap(column, other.column);
    std::swap(row, other.row);
    std::swap(texture, other.texture);
    std::swap(lastUse, other.lastUse);
    return *this;
}

std::size_t TerrainAtlas::chunkAt(std::size_t column, std::size_t row) {
    column -= column % kChunkCells;
    row -= row % kChunkCells;
    for (std::size_t k = 0; k < chunks.size(); ++k)
        if (chunks[k].column == column && chunks[k].row == row) {
            chunks[k].lastUse = uses;
            return k;
        }
    if (chunks.size() < kMostChunks) {
        chunks.emplace_back(column, row, copyChunk(column, row), uses);
        return chunks.size() - 1;
    }
    // The least recently used: draw takes only views of at most kMostChunks
    // chunks, so it is one this frame has not used.
    const std::size_t slot = std::size_t(
        std::min_element(chunks.begin(), chunks.end(),
                         [](const Chunk& a, const Chunk& b) { return a.lastUse < b.lastUse; }) -
        chunks.begin());
    chunks[slot] = Chunk(column, row, copyChunk(column, row), uses);
    return slot;
}

bool TerrainAtlas::columnNearTie(std::size_t column, float at) const {
    const double left = columnLeft(column), right = columnRight(column);
    for (int k = 0; k <= tileTexels.x; ++k)
        if (nearTie(left + (right - left) * k / tileTexels.x, at)) return true;
    return false;
}

bool TerrainAtlas::rowsNearTie(std::size_t first, std::size_t last, float at) const {
    for (std::size_t i = first; i < last; ++i)
        for (int k = 0; k <= tileTexels.y; ++k)
            if (nearTie(double(rowTop(i)) + double(blockSize.y) * k / tileTexels.y, at))
                return true;
    return false;
}

bool TerrainAtlas::draw(glm::vec2 topLeft, glm::vec2 bottomRight, QuadBatch& blocks,
                        const Texture& sheet) {
    if (!usable || !readSheet(sheet)) return false;
    if (!std::isfinite(topLeft.x) || !std::isfinite(topLeft.y)) return false;
    // The tie bands hold for one world unit per pixel (the view's size comes
    // rounded, as the sum of the camera and the screen), or for a picture
    // mixed by area, whose shader takes each picture pixel's texel itself.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (AreaTextures::mixing == nullptr &&
        glm::round(bottomRight - topLeft) != glm::vec2(viewport[2], viewport[3]))
        return false;
    const auto [firstRow, lastRow] =
        cellsMeeting(topLeft.y, bottomRight.y, blockSize.y, blockSize.y, rows);
    if (rowsNearTie(firstRow, lastRow, topLeft.y)) return false;
    const auto [firstColumn, lastColumn] = cellsMeeting(
        topLeft.x, bottomRight.x, double(blockSize.x) * kColumnPitch, blockSize.x, columns);
    // Every chunk the view meets stays at hand until the view is drawn.
    if (chunksMeeting(firstRow, lastRow) * chunksMeeting(firstColumn, lastColumn) > kMostChunks)
        return false;
    ++uses;
    stripVertices.clear();
    segments.clear();
    fallbackBlocks.clear();
    // Rows of two chunks never overlap, so each chunk row is drawn on its own.
    for (std::size_t from = firstRow; from < lastRow; from = from - from % kChunkCells + kChunkCells) {
        const std::size_t to = std::min(lastRow, from - from % kChunkCells + kChunkCells);
        for (std::size_t j = firstColumn; j < lastColumn; ++j)
            addColumn(j, from, to, irregularColumn[j] || columnNearTie(j, topLeft.x));
    }
    drawSegments(blocks, sheet);
    return true;
}

void TerrainAtlas::addColumn(std::size_t column, std::size_t firstRow, std::size_t lastRow,
                             bool byBlocks) {
    if (byBlocks) {
        const std::size_t start = fallbackBlocks.size();
        for (std::size_t i = firstRow; i < lastRow; ++i)
            if (cellBlock[i * columns + column] != kEmpty)
                fallbackBlocks.push_back(cellBlock[i * columns + column]);
        if (fallbackBlocks.size() > start)
            segments.push_back({kBlocks, start, fallbackBlocks.size()});
        return;
    }
    const std::vector<Run>& runs = columnRuns[column];
    auto run = std::upper_bound(runs.begin(), runs.end(), firstRow,
                                [](std::size_t row, const Run& r) { return row < r.last; });
    for (; run != runs.end() && run->first < lastRow; ++run)
        addStrip(column, std::max<std::size_t>(run->first, firstRow),
                 std::min<std::size_t>(run->last, lastRow));
}

void TerrainAtlas::addStrip(std::size_t column, std::size_t firstRow, std::size_t lastRow) {
    const std::size_t k = chunkAt(column, firstRow);
    const Chunk& chunk = chunks[k];
    const float width = float(chunk.texture.Width), height = float(chunk.texture.Height);
    const glm::vec4 uv(float((column - chunk.column) * tileTexels.x) / width,
                       float((lastRow - chunk.row) * tileTexels.y) / height,
                       float((column + 1 - chunk.column) * tileTexels.x) / width,
                       float((firstRow - chunk.row) * tileTexels.y) / height);
    // The very edges the column's blocks have, so the same pixels are covered.
    const glm::vec2 topLeft(columnLeft(column), rowTop(firstRow));
    const glm::vec2 bottomRight(columnRight(column), rowTop(lastRow - 1) + blockSize.y);
    GLfloat quad[16];
    quadVertices(quad, topLeft, bottomRight, uv);
    const std::size_t index = stripVertices.size() / 16;
    stripVertices.insert(stripVertices.end(), quad, quad + 16);
    if (!segments.empty() && segments.back().chunk == k && segments.back().last == index)
        ++segments.back().last;
    else
        segments.push_back({k, index, index + 1});
}

void TerrainAtlas::drawSegments(QuadBatch& blocks, const Texture& sheet) {
    if (!stripVertices.empty()) strips.upload(stripVertices);
    for (const Segment& segment : segments) {
        if (segment.chunk == kBlocks) {
            for (std::size_t k = segment.first; k < segment.last; ++k)
                blocks.addRun(fallbackBlocks[k], fallbackBlocks[k] + 1);
            blocks.draw(sheet);
        } else {
            strips.addRun(segment.first, segment.last);
            strips.draw(chunks[segment.chunk].texture);
        }
    }
}
