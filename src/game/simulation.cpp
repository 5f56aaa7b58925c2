#include "game/simulation.h"

#include <algorithm>
#include <cmath>

#include "game/collision.h"

namespace {

// Accelerates speed toward +limit; a speed already beyond it snaps back.
void pushUp(float& speed, float limit, float acceleration, float dt) {
    if (speed > limit)
        speed = limit;
    else
        speed = speed + acceleration * dt;
}

// Accelerates speed toward -limit; a speed already beyond it snaps back.
void pushDown(float& speed, float limit, float acceleration, float dt) {
    if (speed < -limit)
        speed = -limit;
    else
        speed = speed - acceleration * dt;
}

// Player only, with no direction key: slows toward 0 and stops inside (-5, 5).
void decelerate(Player& player, float dt) {
    if (-5 < player.hSpeed && player.hSpeed < 5)
        player.hSpeed = 0;
    else if (player.hSpeed > 0)
        player.hSpeed = player.hSpeed - player.hDeacceleration * dt;
    else if (player.hSpeed < 0)
        player.hSpeed = player.hSpeed + player.hDeacceleration * dt;
}

}  // namespace

KeyState either(const KeyState& a, const KeyState& b) {
    KeyState keys;
    keys.escape = a.escape || b.escape;
    keys.s = a.s || b.s;
    keys.w = a.w || b.w;
    keys.d = a.d || b.d;
    keys.a = a.a || b.a;
    keys.leftShift = a.leftShift || b.leftShift;
    keys.space = a.space || b.space;
    return keys;
}

void steer(const KeyState& keys, float dt, Player& player, Enemy& enemy) {
    // The enemy's vertical pair shares its horizontal limit and acceleration.
    if (keys.s)
        pushUp(enemy.vSpeed, enemy.maxSpeed, enemy.hAcceleration, dt);
    else if (keys.w)
        pushDown(enemy.vSpeed, enemy.maxSpeed, enemy.hAcceleration, dt);

    if (keys.d) {
        pushUp(player.hSpeed, player.maxSpeed, player.hAcceleration, dt);
        player.direction = 1;
        pushUp(enemy.hSpeed, enemy.maxSpeed, enemy.hAcceleration, dt);
        enemy.direction = 1;
    } else if (keys.a) {
        pushDown(player.hSpeed, player.maxSpeed, player.hAcceleration, dt);
        player.direction = -1;
        pushDown(enemy.hSpeed, enemy.maxSpeed, enemy.hAcceleration, dt);
        enemy.direction = -1;
    } else {
        decelerate(player, dt);
    }

    // Set after the push, so a change of the run key counts from the next step.
    player.maxSpeed = keys.leftShift ? player.maxRunningSpeed : player.maxWalkingSpeed;

    if (keys.space && player.onGround != 0) {
        player.onGround = 0;  // the update then treats the player as airborne
        player.vSpeed = player.jumpStrength;
    }
}

void collisionPass(Player*& player, Enemy*& enemy, const World& world) {
    // The responses read only the box the update left, so the candidates asked
    // for up front are all the pass can need; and each response changes only its
    // own character, so the player's blocks before the enemy's is the same as
    // taking both per block.
    world.forEachTouching(player->playerBody,
                          [&](std::size_t i) { calcCollision(player, world.objects[i]); });
    world.forEachTouching(enemy->EnemyBody,
                          [&](std::size_t i) { calcCollisionE(enemy, world.objects[i]); });
}

void stepSimulation(const KeyState& keys, float dt, Player*& player, Enemy*& enemy,
                    const World& world) {
    steer(keys, dt, *player, *enemy);
    player->calcPos(dt);
    enemy->calcPos(dt);
    collisionPass(player, enemy, world);
    player->animSprite(dt);
    enemy->animSprite(dt);
}

int subStepCount(float frameDt) {
    if (std::isnan(frameDt)) return 0;
    if (!(frameDt > kMaxStepTime)) return 1;
    const float counted = std::min(frameDt, kFrameTimeCap);
    // The product rounds, so settle on the fewest count whose step, divided
    // exactly as simulateFrame divides, is short enough.
    int n = int(std::ceil(counted / kMaxStepTime));
    while (n > 1 && counted / float(n - 1) <= kMaxStepTime) --n;
    while (counted / float(n) > kMaxStepTime) ++n;
    return n;
}

void simulateFrame(const KeyState& keys, float frameDt, Player*& player, Enemy*& enemy,
                   const World& world) {
    // A longer frame (inf too) is simulated as the cap, as frameTime would give it.
    // A NaN frame runs no step: one step of NaN seconds would make every
    // position and speed NaN for good, while skipping it loses one frame.
    const float dt = std::isnan(frameDt) ? frameDt : std::min(frameDt, kFrameTimeCap);
    const int n = subStepCount(dt);
    for (int i = 0; i < n; ++i) stepSimulation(keys, dt / float(n), player, enemy, world);
}
