#pragma once
// The frame loop's pieces, apart from the entry point so that the benchmark
// runs the very frame the game runs.

#include <functional>

#include "game/game.h"
#include "game/pacer.h"

// Seconds since the last reading, capped so a stall slows the game instead of
// making it jump; the surplus is dropped.
float frameTime(float& oldTime);

// Sets the sky colour and clears the colour buffer to it.
void clearToSky();

// One frame up to presenting it: simulate, clear to the sky, draw the scene
// fitted to the framebuffer, then the panel over it.
void drawFrame(Game& game, float deltaTime);

// One pass of the frame loop: drawFrame, present it, wait until the next
// frame is due (pace), then gather input events (poll). The wait comes before
// the poll, never between it and the next pass's step, so the step reads
// input as new as the poll. Tests and unpaced frames wait for nothing.
void runFrame(Game& game, float deltaTime, const std::function<void()>& pace = [] {},
              const std::function<void()>& poll = glfwPollEvents);

// The game's frame loop: runFrame, paced by pacer, with the frame time since
// the last pass (the first one's since GLFW started), until the window is
// asked to close; before each pass, a new save of the level file replaces
// the level (followLevel).
void runLoop(Game& game, FramePacer& pacer, const std::function<void()>& poll = glfwPollEvents);

// Releases the panel's OpenGL 3 and GLFW backends, the panel, the window and
// GLFW, in that order; the Game itself is left for the caller to delete.
void shutDown(Game& game);
