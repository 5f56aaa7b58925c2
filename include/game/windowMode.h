#pragma once
// Full screen at the monitor's own video mode (so the desktop keeps its
// resolution and refresh rate), or a resizable window; F11 or Alt+Enter
// switches between the two. The window's size and place are kept for the next
// switch back: 1280 x 720, centred on the monitor, the first time. Switching
// keeps the window and its GL context, so the game's state and GL objects
// stay. Main thread only.

#include <GLFW/glfw3.h>

// Opens a full-screen window on the primary monitor at its current video mode
// (size, colour depth and refresh rate), with the hints already set; a plain
// 1280 x 720 window when GLFW knows no monitor. Null when GLFW refuses.
GLFWwindow* openFullScreenWindow(const char* title);

class WindowMode {
public:
    // Listens for the switch keys on window, after the panel's own key handler,
    // which keeps getting every key. Call once the panel's backend is started.
    void watchKeys(GLFWwindow* window);
    // Switches if a switch key was pressed since the last call.
    void applyRequest(GLFWwindow* window);

private:
    bool placed = false;  // false until the window has a place (centred then)
    int x = 0, y = 0;
    int width = 1280, height = 720;
    bool requested = false;
    GLFWkeyfun panelKeys = nullptr;

    // Full screen to window or back.
    void toggle(GLFWwindow* window);
    static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
};
