// Entry point: builds the game, runs the frame loop, paced to the screen (or
// as the environment asks), until the window is asked to close (a stop signal
// asks too), then shuts the libraries down in reverse order of start-up. After
// a stop signal the process ends by that signal once all is shut down.

#include "game/frame.h"
#include "game/game.h"
#include "game/pacer.h"
#include "game/stopSignals.h"

Game* game = nullptr;

int main() {
    game = new Game(1920, 1080, "Game");
    if (!game->ok()) {
        delete game;
        return 1;
    }
    game->init();
    FramePacer pacer = pacingFromEnvironment(game->getWindow());
    catchStopSignals();
    runLoop(*game, pacer);
    shutDown(*game);
    delete game;
    endAsStopped();
    return 0;
}
