#pragma once
// Start-up and memory figures, each from fresh processes: this program started
// again as a child that either brings the real game up to its first presented
// frame or does only the floor's work, and reports back on a pipe.

#include <cstdint>
#include <filesystem>
#include <string>

#include "measure.h"

// The argument that starts each child; the next argument is the parent's
// monotonic clock just before the spawn, the child's process start, and a
// game child may get a third: the folder to start the game from.
extern const char* const kGameStartupMode;
extern const char* const kFloorStartupMode;

// The children's bodies; each returns the process's exit status.
int runGameStartup(std::int64_t spawnedAt, const char* folder);
int runFloorStartup(std::int64_t spawnedAt);

// Medians over the runs; times in ms from process start unless named a duration.
struct StartupFigures {
    int runs;
    double gamePresented;       // the game's first frame has been swapped
    double gameConstructed;     // window, context, loader and panel are up
    double gameAssembled;       // the scene is built
    double floorPresented;      // window, shader, each distinct sheet once, one clear swapped
    double floorWindow;         // the floor's window and context are up
    double floorShader;         // ... and the shader is compiled
    double cloudLoadsDuration;  // fifty loads of the cloud sheet, in the floor's process
    double gamePeakKiB;         // the game's peak resident memory after its first frame
    double floorPeakKiB;        // the floor's, at its first frame
    double gameLaterFrame;      // duration of the game's third frame, presented
    double floorFirstDraw;      // duration of one sprite drawn and finished after the floor's frame
    double cloudWidth, cloudHeight;  // the cloud sheet as the game loaded it...
    double cloudSheets;              // ...and the copies of it its clouds show
};
StartupFigures measureStartup(const Scale& scale);

// The game started from folder (a run folder of maps.h) against the game
// started from here on the shipped level, runs alternating; medians.
struct GameStartup {
    double presented;   // ms from process start to the first presented frame
    double peakKiB;     // peak resident memory then
    std::string output; // what the game printed, from one run, numbers as #
};
struct StartupPair {
    int runs;
    GameStartup shipped, map;
};
StartupPair compareStartups(const std::filesystem::path& folder, int runs);
