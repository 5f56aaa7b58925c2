/*
 * Opens a full-screen window in the monitor's current mode and switches a window between full
 * screen and windowed.
 */
#include "game/windowMode.h"

GLFWwindow* openFullScreenWindow(const char* title) {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
    // With no monitor or no readable mode, a plain 1280x720 window is opened instead.
    if (mode == nullptr) return glfwCreateWindow(1280, 720, title, nullptr, nullptr);
    // Asking for exactly the current mode keeps the monitor from switching.
    glfwWindowHint(GLFW_RED_BITS, mode->redBits);
    glfwWindowHint(GLFW_GREEN_BITS, mode->greenBits);
    glfwWindowHint(GLFW_BLUE_BITS, mode->blueBits);
    glfwWindowHint(GLFW_REFRESH_RATE, mode->refreshRate);
    return glfwCreateWindow(mode->width, mode->height, title, monitor, nullptr);
}

void WindowMode::toggle(GLFWwindow* window) {
    // GLFW reports a monitor only for a full-screen window, so this tells which way to switch.
    GLFWmonitor* monitor = glfwGetWindowMonitor(window);
    if (monitor != nullptr) {
        const GLFWvidmode* mode = glfwGetVideoMode(monitor);
        // With no position chosen yet the window is centred: 1280 wide on a 1920 mode gives x =
        // 320.
        if (!placed) {
            x = (mode->width - width) / 2;
            y = (mode->height - height) / 2;
            placed = true;
        }
        glfwSetWindowMonitor(window, nullptr, x, y, width, height, GLFW_DONT_CARE);
        return;
    }
    glfwGetWindowPos(window, &x, &y);
    glfwGetWindowSize(window, &width, &height);
    monitor = glfwGetPrimaryMonitor();
    if (monitor == nullptr) return;  // nothing to fill
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
}
