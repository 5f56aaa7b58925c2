#pragma once
// The cost of a reload of the running game's level, as the game does one
// when its level file is saved: the file read, the new world built and the
// old one freed, then the first frame on the new level.

#include <string>

#include "game/game.h"

// Medians in ms over the runs, every run a reload of map into game.
struct ReloadFigures {
    std::size_t blocks;
    double read;   // readLevel alone
    double build;  // reloadLevel less its read: the world built, the old one freed
    double frame;  // the first frame on the new level, presented
    double total;  // reloadLevel and that frame
};
ReloadFigures measureReload(Game& game, const std::string& map, int runs);
