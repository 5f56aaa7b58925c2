#pragma once
// Sprite-sheet arithmetic: a texture seen as dims.x columns by dims.y rows of
// equal tiles, numbered row by row from 0. UV rectangles are (left, bottom,
// right, top) with v = 0 at the picture's top edge. Because the bottom edge is
// taken from index div columns, index i shows the tile one grid row above:
// column i mod columns, row (i div columns) - 1. Needs positive dims.

#include <iostream>

#include <glm/glm.hpp>

#include "logic/texture.h"

class tileSet {
public:
    tileSet(const Texture& texture, glm::ivec2 tileDims) : tileSheet(texture), dims(tileDims) {}

    // Rectangle of the single tile index; writes nothing.
    glm::vec4 getUVs(int index) {
        int tileX = index % dims.x;
        int tileY = index / dims.x;
        float left = float(tileX) / float(dims.x);
        float bottom = float(tileY) / float(dims.y);
        float right = (1.0f / float(dims.x)) + left;
        float top = bottom - (1.0f / float(dims.y));
        return glm::vec4(left, bottom, right, top);
    }

    // Rectangle of lengthX by lengthY tiles whose top-left tile is the one
    // getUVs(index) shows. The width is lengthX mod columns, so a block as wide
    // as the sheet has zero width. Writes two diagnostic lines, unflushed.
    glm::vec4 getUVsExtended(int index, int lengthX, int lengthY) {
        int tileX = index % dims.x;
        int tileY = index / dims.x + lengthY - 1;
        int secondTileX = lengthX % dims.x;
        std::cout << "secondTileX: " << secondTileX << "\n";
        float left = float(tileX) / float(dims.x);
        float bottom = float(tileY) / float(dims.y);
        float right = (float(secondTileX) / float(dims.x)) + left;
        float top = bottom - (float(lengthY) / float(dims.y));
        std::cout << "uvs: " << left << " " << bottom << " " << right << " " << top << " "
                  << "\n";
        return glm::vec4(left, bottom, right, top);
    }

private:
    Texture tileSheet;  // kept with the sheet; the arithmetic needs only dims
    glm::ivec2 dims;
};
