#pragma once
// Full screen at the monitor's own video mode (so the desktop keeps its
// resolution and refresh rate), or a resizable window; a press of F11 or
// Alt+Enter (heard by Keyboard) switches between the two. The window's size
// and place are kept for the next switch back: 1280 x 720, centred on the
// monitor, the first time. Switching keeps the window and its GL context, so
// the game's state and GL objects stay. Main thread only.

#include <GLFW/glfw3.h>

// Opens a full-screen window on the primary monitor at its current video mode
// (size, colour depth and refresh rate), with the hints already set; a plain
// 1280 x 720 window when GLFW knows no monitor. Null when GLFW refuses.
GLFWwindow* openFullScreenWindow(const char* title);

class WindowMode {
public:
    // Full screen to window or back.
    void toggle(GLFWwindow* window);

private:
    bool placed = false;  // false until the window has a place (centred then)
    int x = 0, y = 0;
    int width = 1280, height = 720;
};
