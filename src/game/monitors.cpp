/*
 * Finds the monitor a window is on by comparing rectangles in GLFW's screen coordinates. GLFW
 * itself answers for a full-screen window; otherwise the monitor sharing the largest area wins,
 * with the primary one standing in when none overlaps.
 */
#include "game/monitors.h"

#include <algorithm>

namespace {

// The window's own area (its client area, without the window manager's frame).
DesktopArea windowArea(GLFWwindow* window) {
    DesktopArea area{};
    glfwGetWindowPos(window, &area.x, &area.y);
    glfwGetWindowSize(window, &area.width, &area.height);
    return area;
}

}  // namespace

long sharedPixels(DesktopArea a, DesktopArea b) {
    const long width = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const long height = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    // Both sides are tested, since two negative extents would multiply into a positive area.
    return width > 0 && height > 0 ? width * height : 0;
}

int largestShare(DesktopArea window, const std::vector<DesktopArea>& areas) {
    int best = -1;
    long bestPixels = 0;
    for (int k = 0; k < int(areas.size()); ++k) {
        const long pixels = sharedPixels(window, areas[std::size_t(k)]);
        // Strictly greater, so the first of equal shares wins and no overlap leaves -1.
        if (pixels > bestPixels) {
            best = k;
            bestPixels = pixels;
        }
    }
    return best;
}

// A size beyond bounds is cut to it: 800 wide in 1920 starts 560 in, 2500 wide starts at 0.
DesktopArea centredWithin(DesktopArea bounds, int width, int height) {
    width = std::min(width, bounds.width);
    height = std::min(height, bounds.height);
    return {bounds.x + (bounds.width - width) / 2, bounds.y + (bounds.height - height) / 2, width,
            height};
}

bool monitorArea(GLFWmonitor* monitor, DesktopArea& area) {
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    if (mode == nullptr || mode->width <= 0 || mode->height <= 0) return false;
    glfwGetMonitorPos(monitor, &area.x, &area.y);
    area.width = mode->width;
    area.height = mode->height;
    return true;
}

GLFWmonitor* monitorUnder(GLFWwindow* window) {
    GLFWmonitor* filled = glfwGetWindowMonitor(window);
    if (filled != nullptr) return filled;
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    std::vector<DesktopArea> areas(std::size_t(std::max(count, 0)), DesktopArea{0, 0, 0, 0});
    // An unreadable monitor keeps its zero area, which shares nothing, so indexes still match
    // GLFW's array.
    for (int k = 0; k < count; ++k) monitorArea(monitors[k], areas[std::size_t(k)]);
    const int under = largestShare(windowArea(window), areas);
    return under >= 0 ? monitors[under] : nullptr;
}

GLFWmonitor* monitorOrPrimary(GLFWwindow* window) {
    GLFWmonitor* under = monitorUnder(window);
    return under != nullptr ? under : glfwGetPrimaryMonitor();
}
