#pragma once
// The sky: fifty clouds placed at random once, drifting right behind
// everything. Each cloud owns its quad and its own copy of the cloud sheet
// (a 20 x 20 grid) and moves only when drawn. The caller has set the sprite
// shader's "projection" and "view". Construction needs a current GL context
// and writes the sheet's two diagnostic lines per cloud.

#include <vector>

#include <glad/gl.h>
#include <glm/glm.hpp>

#include "animationManager.h"
#include "logic/spriteRenderer.h"
#include "logic/texture.h"

class Cloud {
public:
    // Shapes as (first tile index, width in tiles, height in tiles) of the sheet;
    // one tile becomes 128 x 128 world units before scaling.
    static constexpr int cloudIndexes[5][3] = {
        {20, 2, 1}, {22, 2, 1}, {24, 1, 1}, {25, 3, 1}, {42, 6, 3}};

    float speed;
    glm::vec2 pos;
    glm::vec2 size;
    glm::vec4 spriteUVs;
    GLuint quadVAO, VBO, EBO;
    Texture Sprite;
    tileSet spriteSheet;

    // cloudIndex selects one of the five shapes, 0 to 4.
    Cloud(float speed, glm::vec2 pos, glm::vec2 size, int cloudIndex);

    // Drifts by speed * dt, then draws; renderer is unused.
    void drawCloud(SpriteRenderer& renderer, float dt);
};

class Background {
public:
    Cloud* cloud;
    std::vector<Cloud*> clouds;

    // Seeds rand() from the clock and creates the fifty clouds.
    Background();

    // The fifty clouds from the next 250 values of rand(), five per cloud:
    // x, y, size factor, speed class and shape (never shape 4).
    static std::vector<Cloud*> scatterClouds();

    // Draws every cloud in creation order; later ones cover earlier ones.
    void drawBackground(SpriteRenderer& renderer, float dt);
};
