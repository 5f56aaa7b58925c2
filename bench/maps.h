#pragma once
// Generated levels for the growth figures, written in the terrain map's text
// format so the game's own World loads them, and run folders that let a fresh
// game process start on one.

#include <filesystem>
#include <string>
#include <vector>

// Writes into dir a map of exactly `blocks` blocks: the shipped map's columns
// (tileData, rows of codes) repeated to the right, the last one cut short
// from the bottom, so the screen at the player's start shows what the shipped
// level shows there. Where those columns would pass the level's bounds (as
// they do long before 2^20 blocks, the shipped map being mostly air), the map
// is rock instead, every cell a block: columns of 32 rows (kMapMostCells
// over kMapMostColumns), the last one cut short from the bottom, so 2^20
// blocks fill the largest level there is. Returns its path; an empty map when
// the shipped one has no blocks.
std::string writeRepeatedMap(const std::filesystem::path& dir,
                             const std::vector<std::vector<unsigned int>>& shipped, int blocks);

// A folder laid out as the game expects around its working directory: the
// returned run folder holds the enemy's sheet, and beside it the shaders and
// art of the folder `data` (the repository root) and a terrainFile folder
// holding a copy of map as terrain.txt.
std::filesystem::path runFolderFor(const std::filesystem::path& dir,
                                   const std::filesystem::path& data, const std::string& map);

// A fresh scratch folder below the system's temporary directory.
std::filesystem::path scratchFolder();
