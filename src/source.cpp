// Entry point: builds the game, runs the frame loop, paced to the screen (or
// as the environment asks), until the window is asked to close, then shuts the
// libraries down in reverse order of start-up.

#include "game/frame.h"
#include "game/game.h"
#include "game/pacer.h"

Game* game = nullptr;

int main() {
    game = new Game(1920, 1080, "Game");
    if (!game->ok()) {
        delete game;
        return 1;
    }
    game->init();
    FramePacer pacer = pacingFromEnvironment(game->getWindow());
    runLoop(*game, pacer);
    shutDown(*game);
    delete game;
    return 0;
}
