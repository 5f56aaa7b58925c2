#pragma once
// Pieces of the update and the animation that the player and the enemy share;
// both classes have one field layout and one state enumeration.

#include <cmath>
#include <utility>

#include <glm/glm.hpp>

#include "c2/manifold.h"

// Ground state from the horizontal speed alone: WALK below the running speed,
// RUN at or beyond it (every speed when maxRunningSpeed <= 0), IDLE at rest.
template <class Character>
int groundState(const Character& c) {
    if (c.hSpeed != 0 && -c.maxRunningSpeed < c.hSpeed && c.hSpeed < c.maxRunningSpeed)
        return Character::WALK;
    if (c.hSpeed >= c.maxRunningSpeed || c.hSpeed <= -c.maxRunningSpeed) return Character::RUN;
    return Character::IDLE;
}

// Moves by the speeds and refreshes the box: inset 50 px from the left, right
// and top, flush with the bottom, corners kept as computed (they cross for
// sprites narrower than 100 px).
template <class Character>
void moveCharacter(Character& c, float dt, c2AABB& body) {
    c.Position.x += c.hSpeed * dt;
    c.Position.y += c.vSpeed * dt;
    body.min = {c.Position.x + 50, c.Position.y + 50};
    body.max = {c.Position.x - 50 + c.Size.x, c.Position.y + c.Size.y};
}

// One strip of a sheet: its frame count, frames per second and first index.
struct Strip {
    int numTiles;
    float animSpeed;
    int first;
};

// Takes the strip, runs the clock (never reset, so a new strip starts where
// the clock points) and shows the frame, mirrored when facing left. cycle is
// a multiple of every strip's length, so dropping whole cycles from the clock
// before each step leaves the frame as it is, and keeps the step as fine as
// in the first minute however long the game runs (a larger clock rounds it
// coarser until it freezes): animTime stays below cycle plus one step.
template <class Character>
void showFrame(Character& c, Strip strip, int cycle, float dt) {
    c.numTiles = strip.numTiles;
    c.animSpeed = strip.animSpeed;
    c.index = strip.first;
    c.animTime = std::fmod(c.animTime, float(cycle)) + c.animSpeed * dt;
    c.index = c.index + int(c.animTime) % c.numTiles;
    c.spriteUVs = c.spriteSheet->getUVs(c.index);
    if (c.direction == -1) std::swap(c.spriteUVs.x, c.spriteUVs.z);
}
