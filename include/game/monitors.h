#pragma once
// Where the game's window lies among the desktop's monitors. Monitors and
// windows are areas of the desktop in screen coordinates; a monitor's area is
// its place and its current video mode's size. A monitor that reports no
// video mode (it is going away) has no area and holds nothing. Main thread only.

#include <vector>

#include <GLFW/glfw3.h>

// A rectangle of the desktop, from its top-left corner.
struct DesktopArea {
    int x, y, width, height;
};

// How many pixels a and b have in common.
long sharedPixels(DesktopArea a, DesktopArea b);

// Which of areas holds the largest part of window: the first of equal ones,
// -1 when it lies on none of them.
int largestShare(DesktopArea window, const std::vector<DesktopArea>& areas);

// A width x height area centred in bounds, each side shrunk to fit it.
DesktopArea centredWithin(DesktopArea bounds, int width, int height);

// monitor's area at its current video mode; false when it reports no mode.
bool monitorArea(GLFWmonitor* monitor, DesktopArea& area);

// The monitor that window is on: the one it fills when full screen, else the
// one holding the largest part of it; null when it lies on no monitor.
GLFWmonitor* monitorUnder(GLFWwindow* window);

// monitorUnder, or the primary monitor for a window on none; null when GLFW
// knows no monitor.
GLFWmonitor* monitorOrPrimary(GLFWwindow* window);
