#pragma once
// The running game follows its level file: a new save replaces the world in
// the same run. The characters stay where they are with all their fields;
// one that a block of the new level now covers is lifted straight up to the
// nearest place where it overlaps none. The old world, and every GL object
// it made, is freed once the new one is in place. A save that does not read
// as a level is refused in one line on standard output and the running level
// stays. Needs the scene built (Game::init) and its GL context current.

#include <cstddef>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/levelWatcher.h"

// The level file the game plays, relative to the working directory.
extern const char* const kLevelFile;

// Past this a file is no level: every level within the bounds, each code as
// long as codes get (10 digits) with a blank after it, takes less than 12 MiB.
constexpr std::size_t kLevelMostBytes = std::size_t(16) << 20;

// A level file as read for a reload: its rows, or the one line that refuses it.
struct LevelText {
    std::vector<std::vector<unsigned int>> rows;
    std::string refusal;  // empty when the rows are the level
};

// Reads file whole: refused when it cannot be read (missing, not a regular
// file, a read error), is empty, is larger than kLevelMostBytes, or passes
// the level's bounds.
LevelText readLevel(const char* file);

// Replaces game's world with the level in file, or prints the line that
// refuses it (the reasons of readLevel, or a level that holds no block) and
// keeps the world. Returns whether the level was replaced.
bool reloadLevel(Game& game, const char* file);

// Reloads the watcher's file when it has been saved since the last call.
// Returns whether the level was replaced.
bool followLevel(Game& game, LevelWatcher& watcher);
