#include "player.h"

#include <numeric>

#include "character.h"
#include "logic/resourceManager.h"

namespace {

constexpr Strip kIdle{6, 4.0f, 50}, kWalk{8, 6.5f, 40}, kRun{14, 12.0f, 80};
// The clock's cycle is the shortest that holds every strip a whole number of times.
static_assert(Player::animCycle ==
              std::lcm(kIdle.numTiles, std::lcm(kWalk.numTiles, kRun.numTiles)));

// Jump frame by vertical speed v against the jump speed j (negative): the
// first inclusive band that holds wins; rising faster than j shows 100.
int jumpFrame(float v, float j) {
    if (j <= v && v <= 7.5f * j / 9) return 110;
    if (7.5f * j / 9 <= v && v <= 5 * j / 9) return 111;
    if (5 * j / 9 <= v && v <= 2 * j / 9) return 112;
    if (2 * j / 9 <= v && v <= 0) return 113;
    if (0 <= v && v <= -2 * j / 9) return 114;
    if (v >= -2 * j / 9) return 115;
    return 100;
}

}  // namespace

Player::Player(glm::vec2 pos, glm::vec2 size)
    : onGround(0),
      Position(pos),
      Size(size),
      gravity(1600),
      maxGravity(2000),
      hAcceleration(1600),
      hDeacceleration(800),
      maxSpeed(300),
      jumpStrength(-800),
      maxWalkingSpeed(300),
      maxRunningSpeed(450),
      hSpeed(0),
      vSpeed(0),
      animTime(0),
      direction(0),
      index(0),
      spriteSheet(new tileSet(Sprite, glm::ivec2(10, 12))) {
    ResourceManager::LoadTexture("../art/player/playerAnim.png", "idle1");
    Sprite = ResourceManager::GetTexture("idle1");
}

Player::~Player() {}

void Player::calcPos(float dt) {
    state = groundState(*this);
    if (onGround != 0) {
        // Landed in the last pass and no jump since: standing.
        vSpeed = 0;
        onGround = 0;
    } else {
        // The limit is tested before the increment, so one step may pass it.
        if (vSpeed <= maxGravity)
            vSpeed = vSpeed + gravity * dt;
        else
            vSpeed = maxGravity;
        state = JUMP;
    }
    moveCharacter(*this, dt, playerBody);
}

void Player::animSprite(float dt) {
    switch (state) {
    case WALK: showFrame(*this, kWalk, animCycle, dt); break;
    case RUN: showFrame(*this, kRun, animCycle, dt); break;
    // In the air the clock runs on at the last ground strip's speed.
    case JUMP:
        showFrame(*this, {1, animSpeed, jumpFrame(vSpeed, jumpStrength)}, animCycle, dt);
        break;
    default: showFrame(*this, kIdle, animCycle, dt); break;
    }
}

void Player::drawPlayer(SpriteRenderer& renderer) {
    renderer.DrawSprite(Sprite, Position, spriteUVs, Size, 0);
}
