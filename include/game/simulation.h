#pragma once
// One simulation step, apart from the keyboard so it runs and is tested
// without a window: speeds from the keys, both characters' updates, the
// collision pass and both animations.

#include <GLFW/glfw3.h>

#include "enemy.h"
#include "player.h"
#include "world.h"

// The seven keys the game reads, as held (true) or not.
struct KeyState {
    bool escape = false;
    bool s = false;
    bool w = false;
    bool d = false;
    bool a = false;
    bool leftShift = false;
    bool space = false;
};

// Reads the seven keys of window in one place.
KeyState readKeys(GLFWwindow* window);

// The speeds the keys give both characters, the run key's limit and the jump.
void steer(const KeyState& keys, float dt, Player& player, Enemy& enemy);

// Each character against the blocks its box can touch, in list order. Blocks
// beyond its reach cannot touch it, so this is the same as testing every block
// of the list, player then enemy per block.
void collisionPass(Player*& player, Enemy*& enemy, const World& world);

// Everything of the step but the Escape key, which only the window can act on.
void stepSimulation(const KeyState& keys, float dt, Player*& player, Enemy*& enemy,
                    const World& world);
