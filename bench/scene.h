#pragma once
// What the frame figures draw into the game's own window besides the game's
// own frame (game/frame.h): the two floors it is measured against.

#include <vector>

#include <glad/gl.h>

#include "game/game.h"
#include "logic/quadBatch.h"

// Floor (a): the sky clear and the same panel, swapped and polled.
void clearAndPanelFrame(Game& game);

// Floor (b): the game's pixels at the least cost. The terrain is the world's
// buffer of every block drawn whole with one call, with no culling; the clouds
// share one texture and one call; the player is its one sprite.
class LeastCostScene {
public:
    explicit LeastCostScene(Game& game);

    // Clear and scene, as the game's frame draws them before the panel.
    void drawScene();

    // The whole floor frame: scene, the same panel, swap, poll.
    void frame();

private:
    Game& game;
    QuadBatch clouds;
};

// Number of pixels of the window that differ between the game's scene and the
// least-cost scene drawn from the same state, and the window's pixel count.
struct PixelCheck {
    long differing;
    long total;
};
PixelCheck compareScenes(Game& game, LeastCostScene& floor);
