#pragma once
// The simulation, apart from the keyboard and the pads (Keyboard, gamepad.h)
// so it runs and is tested without a window. One step: speeds from the keys,
// both characters' updates, the collision pass and both animations. One
// frame: as many equal steps as keep each at most 1/120 s, all with the keys
// read once for the frame, so a slow frame never lets a fall sink a box
// deeper into a block than a side overlap.

#include "enemy.h"
#include "player.h"
#include "world.h"

// The longest frame the game simulates; a longer gap is dropped, not caught up.
const float kFrameTimeCap = 0.1f;
// The longest single step.
const float kMaxStepTime = 1.0f / 120;

// The seven controls the step reads, as held (true) or not, named after their
// keys; a pad and the arrow keys give the same ones.
struct KeyState {
    bool escape = false;
    bool s = false;
    bool w = false;
    bool d = false;
    bool a = false;
    bool leftShift = false;
    bool space = false;
};

// Each control held in a or in b.
KeyState either(const KeyState& a, const KeyState& b);

// The speeds the keys give both characters, the run key's limit and the jump.
void steer(const KeyState& keys, float dt, Player& player, Enemy& enemy);

// Each character against the blocks its box can touch, in list order. Blocks
// beyond its reach cannot touch it, so this is the same as testing every block
// of the list, player then enemy per block.
void collisionPass(Player*& player, Enemy*& enemy, const World& world);

// Everything of the step but the Escape key, which only the window can act on.
void stepSimulation(const KeyState& keys, float dt, Player*& player, Enemy*& enemy,
                    const World& world);

// The steps a frame of frameDt seconds is split into: the fewest n with
// frameDt / n at most kMaxStepTime, so 1 for any frame of at most 1/120 s
// (0 and negative ones too), 2 for 1/60 s and 12 for the cap. A NaN frame
// gets none; one longer than the cap (frameTime never gives one) gets the
// cap's count, so the loop stays bounded.
int subStepCount(float frameDt);

// One frame: subStepCount(t) whole steps of t / n seconds each, all with the
// same keys, where t is frameDt held at kFrameTimeCap (inf too); a NaN frame
// runs no step.
void simulateFrame(const KeyState& keys, float frameDt, Player*& player, Enemy*& enemy,
                   const World& world);
