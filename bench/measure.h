#pragma once
// Clocks, medians and the run's scale, shared by every figure of the benchmark.

#include <cstdint>
#include <functional>
#include <vector>

// Nanoseconds on the system-wide monotonic clock, so figures from two
// processes can be subtracted.
std::int64_t monotonicNs();

// CPU time of this whole process (every thread, the renderer's included), in ns.
std::int64_t processCpuNs();

// Middle value of the samples (mean of the two middle ones); 0 when empty.
double median(std::vector<double> samples);

// Median ns per unit of work of each variant, when one run of it does
// unitsPerRun units. The variants take turns, `turns` times, so drift in the
// machine or the scene hits them alike; each turn is one untimed run that
// settles the switch, then runsPerTurn timed runs. prepare runs, untimed,
// before every run.
std::vector<double> medianNsPerUnit(const std::vector<std::function<void()>>& variants,
                                    int turns, int runsPerTurn, double unitsPerRun,
                                    const std::function<void()>& prepare);

// How much work each figure takes: the full run, or a tiny one (BENCH_SMOKE=1)
// that only proves the program still works.
struct Scale {
    bool smoke;
    int frameTurns;      // the frame variants take turns this many times...
    int framesPerTurn;   // ...running this many frames each turn
    int stepRuns;        // turns of the step and its floors, one timed run each
    int stepsPerRun;     // steps in one run, from the same starting state
    int startupRuns;     // fresh processes per start-up figure
    int bigStartupRuns;  // ... on maps of a million blocks or more
    std::vector<int> growthBlocks;  // sizes of the generated maps
    int growthTurns;                // the shipped and the generated frame take turns...
    int growthFramesPerTurn;        // ...running this many frames each turn
    int simulationRuns;             // timed runs of a frame's whole simulation
    double playSeconds;             // of the game's own loop, paced and unpaced
};

Scale scaleFromEnvironment();

// Cores online; the cores this process may run on are the game's coresAvailable().
int coresOnline();
