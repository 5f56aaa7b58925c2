#pragma once
// One simulation step, apart from the keyboard so it runs and is tested
// without a window: speeds from the keys, both characters' updates, the
// collision pass over every block (player, then enemy, per block) and both
// animations.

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

// Everything of the step but the Escape key, which only the window can act on.
void stepSimulation(const KeyState& keys, float dt, Player*& player, Enemy*& enemy,
                    const World& world);
