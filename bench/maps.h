#pragma once
// Generated levels for the growth figures, written in the terrain map's text
// format so the game's own World loads them.

#include <filesystem>
#include <string>

// Writes a map of exactly `blocks` blocks (rounded up to whole rows of the
// slab) into dir and returns its path. The slab's top lies just under the
// player's feet at the start, so the step stays on solid ground while D walks.
std::string writeGeneratedMap(const std::filesystem::path& dir, int blocks);

// A fresh scratch folder below the system's temporary directory.
std::filesystem::path scratchFolder();
