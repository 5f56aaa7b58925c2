/*
 * Counts window moves, resizes and monitor events, so that a reader can keep the count it last saw
 * and ask for monitor facts again only when it differs, as FramePacer::pace does.
 */
#include "game/monitorChanges.h"

namespace {

unsigned long changes = 0;
unsigned long gone = 0;
GLFWmonitorfun earlierMonitorCallback = nullptr;

void onMoveOrResize(GLFWwindow* /*window*/, int /*a*/, int /*b*/) { ++changes; }

void onMonitor(GLFWmonitor* monitor, int event) {
    ++changes;
    if (event == GLFW_DISCONNECTED) ++gone;
    if (earlierMonitorCallback != nullptr) earlierMonitorCallback(monitor, event);
}

}  // namespace

void watchMonitorChanges(GLFWwindow* window) {
    glfwSetWindowPosCallback(window, onMoveOrResize);
    glfwSetWindowSizeCallback(window, onMoveOrResize);
    GLFWmonitorfun earlier = glfwSetMonitorCallback(onMonitor);
    // Watching again (a later window) must not chain the callback to itself.
    if (earlier != onMonitor) earlierMonitorCallback = earlier;
    // Counts as a change itself, so values read before the watch are refreshed.
    ++changes;
}

void noteMonitorChange() { ++changes; }

unsigned long monitorChanges() { return changes; }

unsigned long monitorsGone() { return gone; }
