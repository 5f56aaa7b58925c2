// The game's benchmark: each figure beside its floor, measured in the same run,
// as medians over many frames, steps or processes, with the ratio and a
// PASS/MISS against the game's targets. BENCH_SMOKE=1 runs it tiny.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/frame.h"
#include "game/game.h"
#include "maps.h"
#include "measure.h"
#include "scene.h"
#include "startup.h"
#include "step.h"

namespace {

// A target's outcome, gathered for the closing summary.
struct Verdict {
    std::string target;
    bool pass;
};

// Turns the growth frames are split into, so drift hits the game and its floors alike.
const int kGrowthTurns = 5;

const char* passOrMiss(bool pass) { return pass ? "PASS" : "MISS"; }

// The table goes to the program's own standard output; the game's lines
// (shader reports, tile-sheet diagnostics) are sent to standard error.
FILE* takeReportStream() {
    std::fflush(stdout);
    FILE* report = fdopen(dup(STDOUT_FILENO), "w");
    dup2(STDERR_FILENO, STDOUT_FILENO);
    return report;
}

// Figures of one growth size, kept to judge the slope afterwards.
struct GrowthPoint {
    std::size_t blocks;
    double frameUs;
    double floorUs;
    double stepNs;
};

class Bench {
public:
    Bench(FILE* out, const Scale& scale) : out(out), scale(scale) {}

    int run() {
        game = new Game(1920, 1080, "Game");
        if (!game->ok()) {
            std::fprintf(out, "no window or OpenGL 3.3 core context: is DISPLAY set?\n");
            return 1;
        }
        game->init();
        glfwSwapInterval(0);
        start = new Characters(snapshot(*game));
        floor = new LeastCostScene(*game);
        machine();
        shippedFrame();
        shippedStep();
        growth();
        startupAndMemory();
        summary();
        return 0;
    }

private:
    FILE* out;
    Scale scale;
    Game* game = nullptr;
    Characters* start = nullptr;  // the characters right after the scene was built
    LeastCostScene* floor = nullptr;
    std::vector<Verdict> verdicts;

    void heading(const std::string& text) { std::fprintf(out, "\n%s\n", text.c_str()); }

    void judge(const std::string& target, bool pass) {
        std::fprintf(out, "  target: %-58s %s\n", target.c_str(), passOrMiss(pass));
        verdicts.push_back({target, pass});
    }

    void machine() {
        const char* threads = std::getenv("LP_NUM_THREADS");
        std::fprintf(out, "Game benchmark%s: medians; vsync off (glfwSwapInterval(0)), so the "
                          "swap does not pace the frames\n",
                     scale.smoke ? " (smoke run, tiny input)" : "");
        std::fprintf(out, "  renderer  %s\n", (const char*)glGetString(GL_RENDERER));
        std::fprintf(out, "  cores     %d available to this run, %d online; LP_NUM_THREADS=%s\n",
                     coresAvailable(), coresOnline(), threads != nullptr ? threads : "unset");
    }

    // Game frame, floor (a) and floor (b), taking turns in the game's window.
    std::vector<double> frames(int turns, int framesPerTurn) {
        float oldTime = 0.0f;
        // A frame counted as a million units gives ns per unit in ms per frame.
        return medianNsPerUnit({[&] { runFrame(*game, frameTime(oldTime)); },
                                [&] { clearAndPanelFrame(*game); },
                                [&] { floor->frame(); }},
                               turns, framesPerTurn, 1e6, [] {});
    }

    void shippedFrame() {
        restore(*game, *start);
        const PixelCheck check = compareScenes(*game, *floor);
        const std::vector<double> ms = frames(scale.frameTurns, scale.framesPerTurn);
        heading("Frame, shipped level: " + std::to_string(game->world->objects.size()) +
                " blocks, " + std::to_string(game->background->clouds.size()) +
                " clouds, 1920 x 1080, median of " +
                std::to_string(scale.frameTurns * scale.framesPerTurn) + " frames each");
        std::fprintf(out, "  %-52s %9.3f ms/frame\n",
                     "game frame (step, backdrop, player, blocks, panel)", ms[0]);
        std::fprintf(out, "  %-52s %9.3f ms/frame   game/(a) %.2f\n",
                     "floor (a): the clear and the same panel", ms[1], ms[0] / ms[1]);
        std::fprintf(out, "  %-52s %9.3f ms/frame   game/(b) %.2f\n",
                     "floor (b): same pixels, one call per layer, panel", ms[2], ms[0] / ms[2]);
        std::fprintf(out, "  floor (b) against the game's scene: %ld of %ld pixels differ\n",
                     check.differing, check.total);
        const bool twoCores = coresAvailable() <= 2;
        const double limit = twoCores ? 16.7 : 8.3;
        char target[128];
        std::snprintf(target, sizeof target, "game frame <= %.1f ms with %s", limit,
                      twoCores ? "2 cores" : "all cores");
        judge(target, ms[0] <= limit);
    }

    void printStep(const StepFigures& s) {
        const double blocks = double(std::max<std::size_t>(s.blocks, 1));
        std::fprintf(out, "  %-52s %9.1f ns/step  %6.2f ns/block\n", "stepSimulation, D held",
                     s.step, s.step / blocks);
        std::fprintf(out, "  %-52s %9.1f ns/step  %6.2f ns/block   step/floor %.2f\n",
                     "floor: the player's box against every block", s.playerBox,
                     s.playerBox / blocks, s.step / s.playerBox);
        std::fprintf(out, "  %-52s %9.1f ns/step  %6.2f ns/block   step/floor %.2f\n",
                     "floor: both characters' boxes (the step's 2 tests)", s.bothBoxes,
                     s.bothBoxes / blocks, s.step / s.bothBoxes);
    }

    void shippedStep() {
        const StepFigures s = measureStep(*game, *start, scale.stepRuns, scale.stepsPerRun);
        heading("Simulation step, shipped level: " + std::to_string(s.blocks) +
                " blocks, median of " + std::to_string(scale.stepRuns) + " runs of " +
                std::to_string(scale.stepsPerRun) + " steps");
        printStep(s);
        judge("step <= 1.5 x floor (player's box)", s.step <= 1.5 * s.playerBox);
        judge("step <= 1.5 x floor (both boxes)", s.step <= 1.5 * s.bothBoxes);
    }

    GrowthPoint growthPoint(const std::string& map) {
        game->world = new World(map.c_str(), glm::vec2(32.0f, 32.0f));  // kept, like the game's
        restore(*game, *start);
        const std::size_t blocks = game->world->objects.size();
        const int perTurn = std::max(1, scale.growthFrames(int(blocks)) / kGrowthTurns);
        const std::vector<double> ms = frames(kGrowthTurns, perTurn);
        const StepFigures s = measureStep(*game, *start, scale.growthStepRuns,
                                          scale.growthSteps(int(blocks)));
        std::fprintf(out, "  %7zu %10.3f %9.2f %11.3f %9.2f %12.1f %9.2f %12.2f\n", blocks,
                     ms[0], 1000.0 * ms[0] / blocks, ms[2], 1000.0 * ms[2] / blocks, s.step,
                     s.step / blocks, s.playerBox / blocks);
        return {blocks, 1000.0 * ms[0], 1000.0 * ms[2], s.step};
    }

    // Cost per extra block between consecutive sizes; at most linear while no
    // interval costs more than 1.5x the first (a falling cost per block is
    // cheaper than linear). Says where growth turns faster than that.
    bool linear(const std::vector<GrowthPoint>& points, double GrowthPoint::*figure,
                const char* what, const char* unit) {
        std::vector<double> slopes;
        for (std::size_t i = 1; i < points.size(); ++i)
            slopes.push_back((points[i].*figure - points[i - 1].*figure) /
                             double(points[i].blocks - points[i - 1].blocks));
        std::fprintf(out, "  %s per extra block:", what);
        for (std::size_t i = 0; i < slopes.size(); ++i)
            std::fprintf(out, "  %zu->%zu %.3f %s", points[i].blocks, points[i + 1].blocks,
                         slopes[i], unit);
        for (std::size_t i = 1; i < slopes.size(); ++i) {
            const double change = slopes[i] / slopes[0];
            if (slopes[0] > 0 && change <= 1.5) continue;
            std::fprintf(out, "\n    faster than linear: from %zu to %zu blocks an extra block costs %.2fx"
                              " what it did from %zu to %zu\n",
                         points[i].blocks, points[i + 1].blocks, change, points[0].blocks,
                         points[1].blocks);
            return false;
        }
        std::fprintf(out, "  (at most linear growth)\n");
        return true;
    }

    void growth() {
        World* shipped = game->world;
        const std::filesystem::path dir = scratchFolder();
        heading("Growth: generated maps, a slab under the player's start; median frames and"
                " steps");
        std::fprintf(out, "  %7s %10s %9s %11s %9s %12s %9s %12s\n", "blocks", "frame ms",
                     "us/block", "floor(b) ms", "us/block", "step ns", "ns/block",
                     "floor ns/bl");
        std::vector<GrowthPoint> points;
        for (int blocks : scale.growthBlocks)
            points.push_back(growthPoint(writeGeneratedMap(dir, blocks)));
        std::filesystem::remove_all(dir);
        game->world = shipped;
        const bool frame = linear(points, &GrowthPoint::frameUs, "frame", "us");
        linear(points, &GrowthPoint::floorUs, "floor (b)", "us");
        const bool step = linear(points, &GrowthPoint::stepNs, "step", "ns");
        judge("frame grows linearly with the blocks", frame);
        judge("step grows linearly with the blocks", step);
    }

    void startupAndMemory() {
        const StartupFigures s = measureStartup(scale);
        heading("Start-up, process start to first presented frame, median of " +
                std::to_string(s.runs) + " fresh processes each");
        if (s.runs == 0) {
            std::fprintf(out, "  the start-up children failed\n");
            judge("start-up <= 2 x floor", false);
            return;
        }
        std::fprintf(out, "  %-52s %9.1f ms\n", "game: Game(1920, 1080), init, one frame",
                     s.gamePresented);
        std::fprintf(out, "    window, context, loader and panel up at %.1f ms; scene built at "
                          "%.1f ms\n",
                     s.gameConstructed, s.gameAssembled);
        std::fprintf(out, "  %-52s %9.1f ms   game/floor %.2f\n",
                     "floor: window, shader, each sheet once, a clear", s.floorPresented,
                     s.gamePresented / s.floorPresented);
        std::fprintf(out, "    window and context up at %.1f ms; shader compiled at %.1f ms\n",
                     s.floorWindow, s.floorShader);
        const double gap = s.gamePresented - s.floorPresented;
        const double extraLoads = s.cloudLoadsDuration * 49.0 / 50.0;
        std::fprintf(out, "  fifty loads of the cloud sheet take %.1f ms; the 49 beyond the "
                          "floor's one, %.1f ms, are %.0f%% of the %.1f ms difference\n",
                     s.cloudLoadsDuration, extraLoads, gap > 0 ? 100.0 * extraLoads / gap : 0.0,
                     gap);
        judge("start-up <= 2 x floor", s.gamePresented <= 2.0 * s.floorPresented);

        heading("Memory");
        std::fprintf(out, "  %-52s %9.1f MiB\n", "game: peak resident after start-up",
                     s.gamePeakKiB / 1024.0);
        std::fprintf(out, "  %-52s %9.1f MiB\n", "floor: peak resident at its first frame",
                     s.floorPeakKiB / 1024.0);
        const double cloudBytes = s.clouds * s.cloudWidth * s.cloudHeight * 4.0;
        std::fprintf(out, "  %-52s %9.1f MiB   (%.0f x %.0f x %.0f x 4 bytes)\n",
                     "texture memory of the clouds' copies of the sheet",
                     cloudBytes / (1024.0 * 1024.0), s.clouds, s.cloudWidth, s.cloudHeight);
    }

    void summary() {
        heading("Targets");
        int missed = 0;
        for (const Verdict& v : verdicts) {
            std::fprintf(out, "  %-60s %s\n", v.target.c_str(), passOrMiss(v.pass));
            missed += v.pass ? 0 : 1;
        }
        std::fprintf(out, "  %zu targets, %d missed\n", verdicts.size(), missed);
        std::fflush(out);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == kGameStartupMode)
        return runGameStartup(std::stoll(argv[2]));
    if (argc == 3 && std::string(argv[1]) == kFloorStartupMode)
        return runFloorStartup(std::stoll(argv[2]));
    FILE* out = takeReportStream();
    return Bench(out, scaleFromEnvironment()).run();
}
