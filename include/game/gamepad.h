#pragma once
// Gamepads, through GLFW's standard mapping, drive the same controls as the
// keyboard: d-pad left/right or the left stick past the dead zone walk (A/D),
// the south button jumps (Space), the west button or the right shoulder runs
// (Left Shift), d-pad up/down or the stick's vertical past the dead zone move
// the hidden creature (W/S), and Back with Start together quits (Escape), so
// that one button alone cannot quit by accident. Steering stays digital.
// GLFW reports pads as states, not events, so a pad is read once per frame
// and a press shorter than a frame can be missed. Main thread only.

#include <vector>

#include <GLFW/glfw3.h>

#include "game/simulation.h"

// How far the left stick must lean (past, strictly) to count as a direction.
const float kStickDeadZone = 0.5f;

// The controls one pad's state gives.
KeyState padControls(const GLFWgamepadstate& pad);

// keys with the controls of every pad of pads OR-ed in.
KeyState withPads(KeyState keys, const std::vector<GLFWgamepadstate>& pads);

// The state of every pad connected now. A pad plugged in or pulled out is
// seen by GLFW's event poll; one pulled out between its check and its read
// is left out, so it leaves no control on.
std::vector<GLFWgamepadstate> connectedPads();
