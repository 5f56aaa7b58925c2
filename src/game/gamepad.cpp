/*
 * Polls the connected gamepads and folds their buttons and left stick into the same KeyState the
 * keyboard fills, so the simulation needs no separate pad input.
 */
#include "game/gamepad.h"

namespace {

bool down(const GLFWgamepadstate& pad, int button) { return pad.buttons[button] == GLFW_PRESS; }

}  // namespace

KeyState padControls(const GLFWgamepadstate& pad) {
    // GLFW's sticks read -1 for left and up, +1 for right and down.
    const float x = pad.axes[GLFW_GAMEPAD_AXIS_LEFT_X], y = pad.axes[GLFW_GAMEPAD_AXIS_LEFT_Y];
    KeyState keys;
    // Takes both buttons together, since escape closes the game.
    keys.escape = down(pad, GLFW_GAMEPAD_BUTTON_BACK) && down(pad, GLFW_GAMEPAD_BUTTON_START);
    // The comparison is strict: a stick resting exactly at the dead zone's edge counts as centred.
    keys.s = down(pad, GLFW_GAMEPAD_BUTTON_DPAD_DOWN) || y > kStickDeadZone;
    keys.w = down(pad, GLFW_GAMEPAD_BUTTON_DPAD_UP) || y < -kStickDeadZone;
    keys.d = down(pad, GLFW_GAMEPAD_BUTTON_DPAD_RIGHT) || x > kStickDeadZone;
    keys.a = down(pad, GLFW_GAMEPAD_BUTTON_DPAD_LEFT) || x < -kStickDeadZone;
    keys.leftShift =
        down(pad, GLFW_GAMEPAD_BUTTON_X) || down(pad, GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER);
    keys.space = down(pad, GLFW_GAMEPAD_BUTTON_A);
    return keys;
}

KeyState withPads(KeyState keys, const std::vector<GLFWgamepadstate>& pads) {
    for (const GLFWgamepadstate& pad : pads) keys = either(keys, padControls(pad));
    return keys;
}

std::vector<GLFWgamepadstate> connectedPads() {
    std::vector<GLFWgamepadstate> pads;
    for (int joystick = GLFW_JOYSTICK_1; joystick <= GLFW_JOYSTICK_LAST; ++joystick) {
        GLFWgamepadstate state;
        // GLFW reports false for an empty slot or a joystick without a gamepad mapping, and state
        // is read only on success.
        if (glfwGetGamepadState(joystick, &state) == GLFW_TRUE) pads.push_back(state);
    }
    return pads;
}
