#pragma once
// Full screen at a monitor's own video mode (so the desktop keeps its
// resolution and refresh rate), or a resizable window; a press of F11 or
// Alt+Enter (heard by Keyboard) switches between the two. The game opens full
// screen on the primary monitor. Full screen goes to the monitor holding the
// larger part of the window (the primary for a window on none); back to a
// window, it goes to the monitor it filled, centred in that monitor's work
// area at the size it had last (1280 x 720 the first time), shrunk to fit.
// A monitor that goes away leaves the game on one that remains: full screen
// on the primary if it was full screen, a window on no monitor moved to the
// primary. A monitor plugged in moves nothing. Switching keeps the window and
// its GL context, so the game's state and GL objects stay. Main thread only.

#include <GLFW/glfw3.h>

#include "game/monitors.h"

class WindowMode {
public:
    // Opens the window titled title, full screen on the primary monitor at its
    // current video mode (size, colour depth and refresh rate), with the
    // context hints already set; a plain window when GLFW knows no monitor or
    // it reports no mode. The window's class is the game's own. Null when GLFW
    // refuses.
    GLFWwindow* open(const char* title);
    // Full screen to window or back.
    void toggle(GLFWwindow* window);
    // Keeps the window on a monitor that is there; does nothing unless
    // monitorChanges() moved since the last call.
    void keepOnAMonitor(GLFWwindow* window);

private:
    bool fullScreen = false;        // whether it was at the last switch or check
    unsigned long changesSeen = 0;  // monitorChanges() at the last check
    unsigned long goneSeen = 0;     // monitorsGone() at the last check
    int width = 1280, height = 720;

    // Full screen on monitor at its current mode; false, nothing done, when it reports none.
    bool fill(GLFWwindow* window, GLFWmonitor* monitor);
    // A window of the kept size centred in monitor's work area.
    void windowOn(GLFWwindow* window, GLFWmonitor* monitor);
};
