#pragma once
// The frame loop's pieces, apart from the entry point so that the benchmark
// runs the very frame the game runs.

#include "game/game.h"

// Seconds since the last reading, capped so a stall slows the game instead of
// making it jump; the surplus is dropped.
float frameTime(float& oldTime);

// Sets the sky colour and clears the colour buffer to it.
void clearToSky();

// One frame up to presenting it: simulate, clear to the sky, draw the scene
// fitted to the framebuffer, then the panel over it.
void drawFrame(Game& game, float deltaTime);

// One frame: drawFrame, then present it and gather input events.
void runFrame(Game& game, float deltaTime);

// Releases the panel's OpenGL 3 and GLFW backends, the panel, the window and
// GLFW, in that order; the Game itself is left for the caller to delete.
void shutDown(Game& game);
