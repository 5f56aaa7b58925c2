#pragma once
// What a jump started now would do, found by running the game's own step on
// copies of the explorer (and of the enemy, which the step moves too) against
// a level's blocks: the path a jump takes, and the figures the tuned values
// give on flat ground. Nothing here draws; the stepping needs no GL context.

#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "enemy.h"
#include "game/simulation.h"
#include "player.h"
#include "world.h"

// The most steps any trace or figure runs, so that a value that never ends a
// jump (no gravity, no deceleration, a step of 0 s) still ends the stepping.
const int kMaxTraceSteps = 8192;

// One traced jump: the explorer's Position after each step, and the seconds
// elapsed by then, from the first step to the last.
struct JumpTrace {
    std::vector<glm::vec2> positions;
    std::vector<float> times;
    bool landed = false;  // the last step's collision pass landed it
};

// The frame times a trace is stepped with, one per call.
using FrameTimes = std::function<float()>;

// The explorer's jumps from its state: with no direction key from a
// standstill, and at full running speed in the way it faces (left when
// direction is -1, else right) with the run key held.
Player standingStart(const Player& explorer);
Player runningStart(const Player& explorer);
KeyState standingJumpKeys();
KeyState runningJumpKeys(const Player& explorer);

// Steps a copy of start with keys held, each frame's time from nextFrame split
// into steps as simulateFrame splits it, until the step whose collision pass
// lands it, or until it has moved down for fallFor seconds in all, or for
// kMaxTraceSteps steps. The positions are those a real run of simulateFrame
// with the same frame times passes through, bit for bit.
JumpTrace traceJump(const Player& start, const Enemy& enemy, const World& world,
                    const KeyState& keys, const FrameTimes& nextFrame, float fallFor);

// The step length simulateFrame uses for a frame of frameDt seconds.
float stepLength(float frameDt);

// The tuned values' figures at one step length, each from the step itself
// on flat ground; NaN for one the stepping never reaches.
struct JumpFigures {
    float height = 0;         // pixels the feet rise in a standing jump
    float heightBlocks = 0;   // ... in blocks of the level
    float timeToTop = 0;      // seconds from the jump to its highest point
    float airTime = 0;        // seconds from the jump to landing on the ground it left
    float runningLength = 0;  // pixels a jump at full running speed carries
    float timeToWalk = 0;     // seconds from rest to full walking speed
    float timeToRun = 0;      // ... to full running speed, the run key held
    float stopFromWalk = 0;   // pixels from full walking speed to a standstill
    float stopFromRun = 0;    // ... from full running speed
};

// A level of one flat floor of blocks of blockSize, its top at y = 0, from
// far left to far right of x = 0. Needs a current GL 3.3 core context.
World* flatGround(glm::vec2 blockSize);

// The figures of the tuned values of explorer (its own position and speeds
// are not used) at steps of step seconds, standing on ground (flatGround)
// at x = 0.
JumpFigures measureJump(const Player& explorer, const Enemy& enemy, const World& ground,
                        float step);
