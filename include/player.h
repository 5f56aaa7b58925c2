#pragma once
// The character the user steers. Each step the input code writes hSpeed,
// direction and maxSpeed (and may start a jump); calcPos applies gravity,
// moves and refreshes playerBody (inset 50 px left, right and top, flush with
// the bottom); the collision pass corrects it; animSprite picks the frame from
// the 10 x 12 sheet registered as "idle1". Any non-zero onGround counts as
// standing. Construction needs a current GL context.

#include <glm/glm.hpp>

#include "animationManager.h"
#include "c2/manifold.h"
#include "logic/spriteRenderer.h"
#include "logic/texture.h"

class Player {
public:
    enum State { IDLE = 0, WALK = 1, RUN = 2, JUMP = 3 };
    // Frames in which every strip repeats a whole number of times. animTime,
    // the animation clock in frames, is kept modulo it: below it plus one step.
    static constexpr int animCycle = 168;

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
    c2AABB playerBody = {{0.0f, 0.0f}, {0.0f, 0.0f}};

    Player(glm::vec2 pos, glm::vec2 size);
    ~Player();

    void calcPos(float dt);
    void animSprite(float dt);
    void drawPlayer(SpriteRenderer& renderer);
};
