/*
 * Reads the clocks, reduces samples to medians and times code variants against each other.
 * medianNsPerUnit pools a variant's samples from all its turns before median reduces them, and
 * scaleFromEnvironment supplies the amounts of work for a run.
 */
#include "measure.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include <sched.h>
#include <unistd.h>

std::int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Time of threads running at once adds up, so over an interval this can exceed what monotonicNs
// measures.
std::int64_t processCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Sorts its own copy, so the caller's samples keep their order. For 4, 1, 3, 2 mid is 2 and the
// result (2 + 3) / 2 = 2.5.
double median(std::vector<double> samples) {
    if (samples.empty()) return 0.0;
    std::sort(samples.begin(), samples.end());
    const std::size_t mid = samples.size() / 2;
    if (samples.size() % 2 == 1) return samples[mid];
    return (samples[mid - 1] + samples[mid]) / 2.0;
}

std::vector<double> medianNsPerUnit(const std::vector<std::function<void()>>& variants,
                                    int turns, int runsPerTurn, double unitsPerRun,
                                    const std::function<void()>& prepare) {
    std::vector<std::vector<double>> samples(variants.size());
    for (int turn = 0; turn < turns; ++turn) {
        for (std::size_t v = 0; v < variants.size(); ++v) {
            prepare();
            variants[v]();
            for (int i = 0; i < runsPerTurn; ++i) {
                prepare();
                // The clock starts after prepare, so its cost stays out of the sample.
                const std::int64_t start = monotonicNs();
                variants[v]();
                samples[v].push_back(double(monotonicNs() - start) / unitsPerRun);
            }
        }
    }
    std::vector<double> medians;
    for (const std::vector<double>& s : samples) medians.push_back(median(s));
    return medians;
}

Scale scaleFromEnvironment() {
    const char* smoke = std::getenv("BENCH_SMOKE");
    // Only the exact value 1 selects the tiny run; unset or anything else gives the full one.
    if (smoke != nullptr && std::string_view(smoke) == "1")
        return {true, 1, 3, 3, 10, 1, 1, {200, 400}, 1, 2, 3, 0.25};
    return {false, 12, 25, 201, 120, 9, 3, {1000, 10000, 100000, 1 << 20}, 6, 15, 101, 3.0};
}

int coresOnline() { return int(sysconf(_SC_NPROCESSORS_ONLN)); }
