#include "game/windowMode.h"

#include "game/monitorChanges.h"

namespace {

// The window's class and instance name, which the desktop entry's
// StartupWMClass names, so that a task bar ties the window to the game.
const char* const kWindowClass = "quarrydelve";

}  // namespace

GLFWwindow* WindowMode::open(const char* title) {
    glfwWindowHintString(GLFW_X11_CLASS_NAME, kWindowClass);
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, kWindowClass);
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
    fullScreen = mode != nullptr;
    if (!fullScreen) return glfwCreateWindow(width, height, title, nullptr, nullptr);
    // Asking for exactly the current mode keeps the monitor from switching.
    glfwWindowHint(GLFW_RED_BITS, mode->redBits);
    glfwWindowHint(GLFW_GREEN_BITS, mode->greenBits);
    glfwWindowHint(GLFW_BLUE_BITS, mode->blueBits);
    glfwWindowHint(GLFW_REFRESH_RATE, mode->refreshRate);
    return glfwCreateWindow(mode->width, mode->height, title, monitor, nullptr);
}

void WindowMode::toggle(GLFWwindow* window) {
    GLFWmonitor* filled = glfwGetWindowMonitor(window);
    if (filled != nullptr) {
        windowOn(window, filled);
        return;
    }
    glfwGetWindowSize(window, &width, &height);
    GLFWmonitor* monitor = monitorOrPrimary(window);
    if (monitor != nullptr) fill(window, monitor);  // else nothing to fill
}

void WindowMode::keepOnAMonitor(GLFWwindow* window) {
    if (changesSeen == monitorChanges()) return;
    changesSeen = monitorChanges();
    // GLFW makes a window of one whose monitor goes away.
    const bool dropped =
        fullScreen && goneSeen != monitorsGone() && glfwGetWindowMonitor(window) == nullptr;
    goneSeen = monitorsGone();
    fullScreen = glfwGetWindowMonitor(window) != nullptr;
    if (!dropped && monitorUnder(window) != nullptr) return;
    GLFWmonitor* primary = glfwGetPrimaryMonitor();
    if (primary == nullptr) return;  // none left: the window stays where it is
    if (!dropped || !fill(window, primary)) windowOn(window, primary);
}

bool WindowMode::fill(GLFWwindow* window, GLFWmonitor* monitor) {
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    if (mode == nullptr) return false;
    DesktopArea area{};
    glfwGetMonitorPos(monitor, &area.x, &area.y);
    glfwSetWindowMonitor(window, monitor, area.x, area.y, mode->width, mode->height,
                         mode->refreshRate);
    fullScreen = true;
    noteMonitorChange();
    return true;
}

void WindowMode::windowOn(GLFWwindow* window, GLFWmonitor* monitor) {
    DesktopArea work{};
    glfwGetMonitorWorkarea(monitor, &work.x, &work.y, &work.width, &work.height);
    // A monitor without a work area (going away) still leaves a window of the kept size.
    const DesktopArea place = work.width > 0 && work.height > 0
                                  ? centredWithin(work, width, height)
                                  : DesktopArea{work.x, work.y, width, height};
    glfwSetWindowMonitor(window, nullptr, place.x, place.y, place.width, place.height,
                         GLFW_DONT_CARE);
    fullScreen = false;
    noteMonitorChange();
}
