/*
 * Makes a Game on the heap for the caller to delete, capturing and dropping what init() prints to
 * standard output.
 */
#include "support/assembled_game.h"

#include <gtest/gtest.h>

Game* newAssembledGame(unsigned int width, unsigned int height) {
    Game* made = new Game(width, height, "Game");
    if (!made->ok()) return made;
    made->layoutFile.path.clear();  // keep the run folder's layout file untouched
    testing::internal::CaptureStdout();
    made->init();
    testing::internal::GetCapturedStdout();
    return made;
}
