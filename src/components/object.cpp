#include "object.h"

#include <climits>

#include "animationManager.h"
#include "logic/quad.h"

int blockTypeOf(unsigned int code) {
    if (code <= unsigned(INT_MAX)) return int(code);
    return int(code - 2147483648u) + INT_MIN;  // wraps modulo 2^32 without overflow
}

Object::Object(Texture sprite, glm::vec2 pos, glm::vec2 size, int blockType)
    : position(pos), size(size), rotation(0.0f), blockType(blockType), sprite(sprite) {
    // A tile sheet on the stack: tens of thousands of blocks would otherwise
    // each keep a heap copy that nothing reads after this line.
    tileSet sheet(this->sprite, glm::ivec2(10, 10));
    // The sheet's index rule shows the tile one row above, hence the extra row of 10;
    // unsigned so the largest types wrap instead of overflowing.
    spriteUVs = sheet.getUVs(blockTypeOf(static_cast<unsigned int>(blockType) + 10u));
    objectBody.min = {position.x, position.y};
    objectBody.max = {position.x + this->size.x, position.y + this->size.y};
    quadVertices(vertices, position, position + this->size, spriteUVs);
    quadVAO = VBO = EBO = 0;
    coveredFaces = 0;
}

Object::~Object() {
    if (quadVAO == 0) return;  // never drawn: no GL objects of its own
    glDeleteVertexArrays(1, &quadVAO);
    glDeleteBuffers(1, &VBO);
    glDeleteBuffers(1, &EBO);
}

void Object::drawObject(SpriteRenderer& /*renderer*/) {
    // Made on the first draw, not at construction: the world draws every block
    // from one shared buffer, and a vertex array and two buffers for each of
    // tens of thousands of blocks would cost seconds of start-up and hundreds
    // of megabytes for nothing.
    if (quadVAO == 0) {
        const GLuint indices[6] = {0, 1, 2, 0, 1, 3};
        createQuad(quadVAO, VBO, EBO, indices, vertices);
    }
    drawQuad(sprite, quadVAO, EBO);
}
