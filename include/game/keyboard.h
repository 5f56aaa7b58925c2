#pragma once
// The game's one key handler on its window, after the panel's own (which
// keeps getting every key). GLFW's held state alone misses a key pressed and
// released between two event polls, so presses are also remembered until the
// next read: such a tap counts as held for exactly one frame, while a key
// held across polls counts as held while it is down and not after its
// release. It also remembers a press of F11 or Alt+Enter for the window
// switch, and of F2 for the jump preview. Main thread only.

#include <bitset>
#include <functional>

#include <GLFW/glfw3.h>

#include "game/simulation.h"

class Keyboard {
public:
    // Listens on window; call once the panel's backend is started.
    void watch(GLFWwindow* window);
    // One key event as GLFW reports it.
    void note(int key, int action, int mods);
    // This frame's controls: each key held at the last poll (heldNow) or
    // pressed since the last read, the arrows as A and D; the remembered
    // presses are forgotten.
    KeyState read(const std::function<bool(int key)>& heldNow);
    // read with the window's held state (glfwGetKey).
    KeyState read(GLFWwindow* window);
    // Whether F11 or Alt+Enter was pressed since the last call.
    bool takeSwitchRequest();
    // Whether F2 (the jump preview) was pressed since the last call.
    bool takePreviewToggle();

private:
    std::bitset<GLFW_KEY_LAST + 1> pressed;
    bool switchRequested = false;
    bool previewToggled = false;
    GLFWkeyfun panelKeys = nullptr;

    static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
};
