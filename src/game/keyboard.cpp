/*
 * Turns GLFW key events and key state into the KeyState the game steps with. The callback latches
 * each press as it arrives, and a read merges the latched presses with the keys held at that
 * moment, then clears them, so a tap that starts and ends between two reads still counts in one.
 * F11 or Alt+Enter and F2 are latched apart as flags, each handed out once by its take method.
 */
#include "game/keyboard.h"

namespace {

// The controls from whether each GLFW key counts as held: the arrows walk as
// A and D do.
KeyState keysFrom(const std::function<bool(int key)>& held) {
    KeyState keys;
    keys.escape = held(GLFW_KEY_ESCAPE);
    keys.s = held(GLFW_KEY_S);
    keys.w = held(GLFW_KEY_W);
    keys.d = held(GLFW_KEY_D) || held(GLFW_KEY_RIGHT);
    keys.a = held(GLFW_KEY_A) || held(GLFW_KEY_LEFT);
    keys.leftShift = held(GLFW_KEY_LEFT_SHIFT);
    keys.space = held(GLFW_KEY_SPACE);
    return keys;
}

}  // namespace

void Keyboard::watch(GLFWwindow* window) {
    // The window keeps this address, so the Keyboard must not move or die while the callback can
    // run.
    glfwSetWindowUserPointer(window, this);
    // Call once per window: a second call would store onKey as its own predecessor.
    panelKeys = glfwSetKeyCallback(window, onKey);
}

void Keyboard::onKey(GLFWwindow* window, int key, int scancode, int action, int mods) {
    Keyboard& self = *static_cast<Keyboard*>(glfwGetWindowUserPointer(window));
    if (self.panelKeys != nullptr) self.panelKeys(window, key, scancode, action, mods);
    self.note(key, action, mods);
}

void Keyboard::note(int key, int action, int mods) {
    if (action != GLFW_PRESS) return;  // repeats add nothing; releases are GLFW's to track
    // GLFW reports keys it has no name for as -1, which must not become an index.
    if (key >= 0 && key <= GLFW_KEY_LAST) pressed.set(std::size_t(key));
    const bool altEnter =
        (key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER) && (mods & GLFW_MOD_ALT) != 0;
    if (key == GLFW_KEY_F11 || altEnter) switchRequested = true;
    if (key == GLFW_KEY_F2) previewToggled = true;
}

KeyState Keyboard::read(const std::function<bool(int key)>& heldNow) {
    const KeyState keys =
        keysFrom([&](int key) { return heldNow(key) || pressed.test(std::size_t(key)); });
    pressed.reset();
    return keys;
}

KeyState Keyboard::read(GLFWwindow* window) {
    return read([window](int key) { return glfwGetKey(window, key) == GLFW_PRESS; });
}

bool Keyboard::takePreviewToggle() {
    const bool toggled = previewToggled;
    previewToggled = false;
    return toggled;
}

bool Keyboard::takeSwitchRequest() {
    const bool requested = switchRequested;
    switchRequested = false;
    return requested;
}
