#pragma once
// One terrain block: a fixed rectangle of the world that shows one tile of a
// 10 x 10 sheet and carries a collision box from position to position + size.
// Block type b shows column b mod 10, row b div 10 (types of 100 and more wrap
// through the texture's repeat). The quad is built once in world units, so it
// must be drawn with an identity "model" matrix and the sprite shader in use.
// Construction touches no GL: the block's vertex array and buffers (quadVAO,
// VBO, EBO, 0 until then) are made and filled on its first drawObject, which
// needs a current GL 3.3 core context. Never changes once built, but for
// coveredFaces, which the world sets at each reindex(). A block owns its vertex
// array and buffers: destroying it frees them (which needs the context when
// it has drawn), not the texture it shows. Its tile sheet is a constructor
// local: nothing reads it once the UVs are taken.

#include <glad/gl.h>
#include <glm/glm.hpp>

#include "c2/manifold.h"
#include "logic/spriteRenderer.h"
#include "logic/texture.h"

// The faces of a block, as the bits of Object::coveredFaces.
enum BlockFace : unsigned { kFaceTop = 1, kFaceBottom = 2, kFaceLeft = 4, kFaceRight = 8 };

class Object {
public:
    float vertices[16];
    glm::vec2 position;
    glm::vec2 size;
    float rotation;
    int blockType;
    Texture sprite;
    c2AABB objectBody;
    GLuint quadVAO, VBO, EBO;
    glm::vec4 spriteUVs;
    // The faces another block of the world lies across, inside the rock:
    // they take no contact response. A block made on its own has none.
    unsigned coveredFaces;

    Object(Texture sprite, glm::vec2 pos, glm::vec2 size, int blockType);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // renderer is unused: the block draws its own quad, uploading it first
    // when this is its first draw.
    void drawObject(SpriteRenderer& renderer);
};

// The block type of a map code: its two's-complement reading, so every 32-bit
// code (4294967295 included) gives a defined type.
int blockTypeOf(unsigned int code);
