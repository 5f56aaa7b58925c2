#pragma once
// The second character: the player's field layout, but no gravity, no jump and
// never JUMP. It is moved, collided and animated every step from the 8 x 3
// sheet registered as "idleAnim", and not drawn by the game. onGround only
// counts landings and saturates instead of overflowing.
// Construction needs a current GL context.

#include <glm/glm.hpp>

#include "animationManager.h"
#include "c2/manifold.h"
#include "logic/spriteRenderer.h"
#include "logic/texture.h"

class Enemy {
public:
    enum State { IDLE = 0, WALK = 1, RUN = 2, JUMP = 3 };
    // Frames in which every strip repeats a whole number of times. animTime,
    // the animation clock in frames, is kept modulo it: below it plus one step.
    static constexpr int animCycle = 16;

    int onGround;
    glm::vec2 Position;
    glm::vec2 Size;
    float gravity;
    float maxGravity;
    float hAcceleration;
    float hDeacceleration;
    float maxSpeed;
    float jumpStrength;
    float maxWalkingSpeed;
    float maxRunningSpeed;
    float hSpeed;
    float vSpeed;
    float animTime;
    float animSpeed = 0.0f;
    int direction;
    int index;
    int numTiles = 0;
    Texture Sprite;
    glm::vec4 spriteUVs = glm::vec4(0.0f);
    tileSet* spriteSheet;
    int state = IDLE;
    c2AABB EnemyBody = {{0.0f, 0.0f}, {0.0f, 0.0f}};

    Enemy(glm::vec2 pos, glm::vec2 size);
    ~Enemy();

    void calcPos(float dt);
    void animSprite(float dt);
    void drawEnemy(SpriteRenderer& renderer);
};
