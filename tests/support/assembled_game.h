#pragma once
// A game assembled as the entry point assembles it, for tests that play its
// frames: the layout file left untouched and the clouds' tile-sheet lines kept
// off the test's output. The game is not initialised when its window failed
// (ok() is false then).

#include "game/game.h"

Game* newAssembledGame(unsigned int width, unsigned int height);
