#pragma once
// The frame loop's pieces, apart from the entry point so that the benchmark
// runs the very frame the game runs.

#include <functional>

#include "game/game.h"
#include "game/pacer.h"

// Cores this process may run on (its affinity mask); the cores online when
// the mask cannot be read.
int coresAvailable();

// Seconds from the last reading, oldTime, to the clock's reading now, capped
// so a stall slows the game instead of making it jump; the surplus is
// dropped. Readings are subtracted in double, so a step after weeks of play
// is as fine as one in the first minute.
float frameTime(double& oldTime, double now = glfwGetTime());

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
// asked to close (by Escape, the window's close button or a stop signal);
// before each pass, a new save of the level file replaces the level
// (followLevel).
void runLoop(Game& game, FramePacer& pacer, const std::function<void()>& poll = glfwPollEvents);

// Releases the panel's OpenGL 3 and GLFW backends, the panel (saving its
// layout first), the window and GLFW, in that order; the Game itself is left
// for the caller to delete.
void shutDown(Game& game);
