#pragma once
// What the frame figures draw into the game's own window besides the game's
// own frame (game/frame.h): the floors it is measured against.

#include <glad/gl.h>

#include "game/game.h"
#include "logic/texture.h"

// Floor (a): the sky clear and the same panel, swapped and polled.
void clearAndPanelFrame(Game& game);

// Only the swap and the event poll, so the floors' drawing can be told from them.
void swapOnlyFrame(Game& game);

// The sky clear, swapped and polled; and the same with the terrain alone drawn
// over it under the game's main camera, so the terrain's drawing can be told
// from the rest of the frame.
void clearFrame(Game& game);
void terrainAloneFrame(Game& game);

// Share of the window's pixels the terrain covers under the game's main camera.
double terrainShare(Game& game);

// Floors (c) and (c) + panel: the least a frame of the game's pixels can cost,
// one opaque textured quad over the whole screen with the sprite shader, the
// way the game draws a sprite, then (with the panel) the same panel, swapped
// and polled.
class FullScreenQuad {
public:
    explicit FullScreenQuad(Game& game);

    void frame();           // (c)
    void frameWithPanel();  // (c) + panel

private:
    Game& game;
    Texture texture;

    void drawQuad();
};
