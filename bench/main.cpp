// The game's benchmark: each figure beside its floor or beside the shipped
// level, measured in the same run, as medians over many frames, steps or
// processes, with the ratio and a PASS/MISS against the game's targets.
// BENCH_SMOKE=1 runs it tiny.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/frame.h"
#include "game/game.h"
#include "game/levelReload.h"
#include "game/pacer.h"
#include "game/simulation.h"
#include "input.h"
#include "maps.h"
#include "measure.h"
#include "reload.h"
#include "scene.h"
#include "screens.h"
#include "startup.h"
#include "step.h"

namespace {

// A target's outcome, gathered for the closing summary.
struct Verdict {
    std::string target;
    bool pass;
};

const char* passOrMiss(bool pass) { return pass ? "PASS" : "MISS"; }

// The table goes to the program's own standard output; the game's lines
// (shader reports, tile-sheet diagnostics) are sent to standard error.
FILE* takeReportStream() {
    // Bytes already buffered must leave through the old descriptor first, or they would come out
    // on standard error after the switch.
    std::fflush(stdout);
    // The duplicate must be taken before dup2 below replaces descriptor 1. It keeps pointing at
    // the original output, so the returned stream still reaches it while later writes to stdout go
    // to standard error.
    FILE* report = fdopen(dup(STDOUT_FILENO), "w");
    dup2(STDERR_FILENO, STDOUT_FILENO);
    return report;
}

// Shipped-level figures the later sections are judged against.
struct Shipped {
    // Filled by shippedFrame and read by frameSimulation, which divides by it, so shippedFrame has
    // to run first. frameSeconds is the same median in seconds: 8 ms is kept as 8 and as 0.008.
    double frameMs = 0;
    float frameSeconds = 0;
};

// The generated map the size targets are judged on: 100 000 blocks, or the
// largest of a smaller run.
int judgedSize(const Scale& scale) {
    // The list must not be empty, and its first entry is the starting value whatever its size.
    // With 1000, 100000 and 1000000 the result is 100000; with 200 and 500 it is 500. The result
    // is one of the list's own entries, which lets growth and sizeStartups find its row by
    // comparing for equality.
    int size = scale.growthBlocks.front();
    for (int blocks : scale.growthBlocks)
        if (blocks <= 100000) size = std::max(size, blocks);
    return size;
}

// Groups the digits in threes from the right. It expects counts of zero or more, since a minus
// sign would be counted as a digit.
std::string withSpaces(long n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // The digits still to come decide where a space goes. For 1234567 that is 6 left at index
        // 1 and 3 left at index 4, giving 1 234 567; the test on i keeps a six-digit number from
        // starting with a space.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return out;
}

// One benchmark run over one game in one window. The sections share the game, the snapshot of its
// characters, the shipped level's figures, the generated maps and the list of verdicts, so a
// section that swaps the world, shows the preview or turns pacing on has to undo that before the
// next one measures.
class Bench {
public:
    // Stores the choices; the window and the scene wait for run(), which can report that they
    // failed. The three flags are tested one after another there, and main sets at most one of
    // them. The scratch folder is obtained here too, through its member initialiser.
    Bench(FILE* out, const Scale& scale, bool screensOnly, bool reloadOnly, bool previewOnly,
          std::vector<std::pair<int, int>> screenSizes)
        : out(out),
          scale(scale),
          screensOnly(screensOnly),
          reloadOnly(reloadOnly),
          previewOnly(previewOnly),
          screenSizes(std::move(screenSizes)) {}

    // Returns the process's exit code: 1 when there is no window or context, otherwise 0. Missed
    // targets show in the summary and leave the exit code at 0.
    int run() {
        game = new Game(1920, 1080, "Game");
        if (!game->ok()) {
            std::fprintf(out, "no window or OpenGL 3.3 core context: is DISPLAY set?\n");
            return 1;
        }
        game->init();
        // The unpaced setting the frame sections rely on. play() and measureInputAge turn pacing
        // on for themselves and set the interval back to 0 when they finish.
        glfwSwapInterval(0);
        // Taken before any frame or step has run, so restore() can bring the sections back to the
        // same starting position. The full-screen quad comes after the game because it is built
        // from it.
        start = new Characters(snapshot(*game));
        floor = new FullScreenQuad(*game);
        machine();
        // This path skips sizeStartups, which otherwise removes the scratch folder at its end, so
        // the folder with the map that reloads() wrote is removed here.
        if (reloadOnly) {  // the reloads and the start-up they share their costs with
            reloads();
            startupAndMemory();
            std::filesystem::remove_all(scratch);
            summary();
            return 0;
        }
        if (previewOnly) {
            jumpPreview();
            summary();
            return 0;
        }
        screens();
        if (screensOnly) {
            std::filesystem::remove_all(scratch);  // no maps are written for the table alone
            summary();
            return 0;
        }
        // The order below matters. frameSimulation needs the frame time shippedFrame stores, and
        // sizeStartups needs the maps growth writes. sizeStartups also deletes the scratch folder,
        // so a section that writes there, such as reloads, has to come before it.
        shippedFrame();
        jumpPreview();
        playing();
        inputAge();
        frameSimulation();
        shippedStep();
        growth();
        reloads();
        startupAndMemory();
        sizeStartups();
        summary();
        return 0;
    }

private:
    FILE* out;
    Scale scale;
    bool screensOnly;  // only the screens' table
    bool reloadOnly;   // only the reloads and the start-up
    bool previewOnly;  // only the jump preview's figures
    std::vector<std::pair<int, int>> screenSizes;  // the table's sizes; the six when empty
    Game* game = nullptr;
    Characters* start = nullptr;  // the characters right after the scene was built
    FullScreenQuad* floor = nullptr;
    std::vector<Verdict> verdicts;
    Shipped shipped;
    std::filesystem::path scratch = scratchFolder();
    std::vector<std::string> maps;  // the generated maps, one per growth size

    void heading(const std::string& text) { std::fprintf(out, "\n%s\n", text.c_str()); }

    // Prints the verdict under its section's figures and keeps it for summary(). A miss does not
    // stop the run, so the later sections still report.
    void judge(const std::string& target, bool pass) {
        std::fprintf(out, "  target: %-58s %s\n", target.c_str(), passOrMiss(pass));
        verdicts.push_back({target, pass});
    }

    // Prints what the figures depend on besides the code: the renderer OpenGL reports, the cores,
    // and the thread count set for Mesa's software renderer. An unset variable comes back as null
    // and is printed as a word, since null must not reach %s.
    void machine() {
        const char* threads = std::getenv("LP_NUM_THREADS");
        std::fprintf(out, "Game benchmark%s: medians; unpaced (vsync off, no pacing) but where "
                          "it says paced, so the swap does not pace the frames\n",
                     scale.smoke ? " (smoke run, tiny input)" : "");
        std::fprintf(out, "  renderer  %s\n", (const char*)glGetString(GL_RENDERER));
        std::fprintf(out, "  cores     %d available to this run, %d online; LP_NUM_THREADS=%s\n",
                     coresAvailable(), coresOnline(), threads != nullptr ? threads : "unset");
    }

    // The game's frame beside its floor on each screen size, each in a child
    // under its own X server.
    void screens() {
        // Sizes given on the command line win, even in a smoke run. Without them a smoke run takes
        // one size and a full run six.
        const std::vector<std::pair<int, int>> sizes =
            !screenSizes.empty() ? screenSizes
            : scale.smoke        ? std::vector<std::pair<int, int>>{{1366, 768}}
                                 : std::vector<std::pair<int, int>>{{1920, 1080}, {2560, 1440},
                                                                    {3840, 2160}, {1366, 768},
                                                                    {1280, 1024}, {1920, 1200}};
        heading("Screens: the game's frame on the shipped level beside floor (a), one opaque "
                "textured quad over the whole screen, the same panel and the swap; each size full "
                "screen under its own Xvfb, median of " +
                std::to_string(scale.frameTurns * scale.framesPerTurn) + " frames each");
        std::fprintf(out, "  %-12s %12s %12s %8s\n", "screen", "game ms", "(a) ms", "ratio");
        for (const ScreenFigures& f : measureScreens(sizes)) {
            const std::string size = std::to_string(f.width) + " x " + std::to_string(f.height);
            // A size that could not be measured counts as a missed target, so it still appears in
            // the summary. The continue also keeps its figures out of the division below.
            if (!f.measured) {
                std::fprintf(out, "  %-12s no X server or the child failed\n", size.c_str());
                judge("frame at " + size + " <= 1.3 x (a)", false);
                continue;
            }
            std::fprintf(out, "  %-12s %12.3f %12.3f %8.2f\n", size.c_str(), f.gameMs, f.floorMs,
                         f.gameMs / f.floorMs);
            judge("frame at " + size + " <= 1.3 x (a)", f.gameMs <= 1.3 * f.floorMs);
        }
    }

    // The frame figures, taking turns in the game's window.
    enum FrameVariant {
        // These values index the vector frames() returns, so they must stay in the order of the
        // functions listed there. A variant added in one place and not the other would shift the
        // later figures under wrong labels.
        kGame, kClearPanel, kQuad, kQuadPanel, kBlockTerrain,
        kTerrainAlone, kBlockTerrainAlone, kClearAlone, kSwapOnly
    };
    std::vector<double> frames(int turns, int framesPerTurn) {
        // Shared by the two variants that run the game's whole frame, so both take their frame
        // time from the same running clock.
        double oldTime = 0.0;
        // A frame counted as a million units gives ns per unit in ms per frame.
        return medianNsPerUnit({[&] { runFrame(*game, frameTime(oldTime)); },
                                [&] { clearAndPanelFrame(*game); },
                                [&] { floor->frame(); },
                                [&] { floor->frameWithPanel(); },
                                [&] { withBlockTerrain([&] { runFrame(*game, frameTime(oldTime)); }); },
                                [&] { terrainAloneFrame(*game); },
                                [&] { withBlockTerrain([&] { terrainAloneFrame(*game); }); },
                                [&] { clearFrame(*game); },
                                [&] { swapOnlyFrame(*game); }},
                               turns, framesPerTurn, 1e6, [] {});
    }

    // Runs draw with the terrain drawn as its blocks' quads, those in view
    // from the world's one buffer: the atlas swapped for one with no level.
    void withBlockTerrain(const std::function<void()>& draw) {
        // Static, so the empty atlas is built once and not inside the timed frames. The first swap
        // parks the world's own atlas here and the second puts it back, which leaves this one
        // empty again for the next call. Both swaps are needed, or the following variants would
        // draw the wrong terrain.
        static TerrainAtlas none;
        std::swap(game->world->atlas, none);
        draw();
        std::swap(game->world->atlas, none);
    }

    // The game's frame on each world in turn, in ms.
    std::vector<double> gameFrames(const std::vector<World*>& worlds, int turns,
                                   int framesPerTurn) {
        // The variants below overwrite game->world, so the caller's world is kept and put back
        // once the medians are in. The worlds passed in are borrowed: nothing here frees them.
        World* const own = game->world;
        double oldTime = 0.0;
        std::vector<std::function<void()>> variants;
        for (World* world : worlds)
            variants.push_back([this, world, &oldTime] {
                // Set on each frame because the variants take turns, and the previous frame may
                // have left another world in place.
                game->world = world;
                runFrame(*game, frameTime(oldTime));
            });
        const std::vector<double> ms = medianNsPerUnit(variants, turns, framesPerTurn, 1e6, [] {});
        game->world = own;
        return ms;
    }

    void shippedFrame() {
        restore(*game, *start);
        const std::vector<double> ms = frames(scale.frameTurns, scale.framesPerTurn);
        heading("Frame, shipped level: " + std::to_string(game->world->objects.size()) +
                " blocks, " + std::to_string(game->background->clouds.size()) +
                " clouds, 1920 x 1080, median of " +
                std::to_string(scale.frameTurns * scale.framesPerTurn) + " frames each");
        std::fprintf(out, "  %-52s %9.3f ms/frame\n",
                     "game frame (step, backdrop, player, blocks, panel)", ms[kGame]);
        std::fprintf(out, "  %-52s %9.3f ms/frame   game/(a) %.2f\n",
                     "floor (a): the clear and the same panel", ms[kClearPanel],
                     ms[kGame] / ms[kClearPanel]);
        std::fprintf(out, "  %-52s %9.3f ms/frame   game/(c) %.2f\n",
                     "floor (c): one full-screen textured quad, swap", ms[kQuad],
                     ms[kGame] / ms[kQuad]);
        std::fprintf(out, "  %-52s %9.3f ms/frame   game/(c+p) %.2f\n",
                     "floor (c) + the same panel", ms[kQuadPanel], ms[kGame] / ms[kQuadPanel]);
        std::fprintf(out, "  %-52s %9.3f ms/frame   game/this %.2f\n",
                     "the game frame, terrain as its blocks' quads", ms[kBlockTerrain],
                     ms[kGame] / ms[kBlockTerrain]);
        std::fprintf(out, "  %-52s %9.3f ms/frame\n", "the clear alone, swap", ms[kClearAlone]);
        std::fprintf(out, "  %-52s %9.3f ms/frame\n", "the swap and poll alone", ms[kSwapOnly]);
        terrainCost(ms);
        // Stored before the next line, which already reads frameSeconds, and for frameSimulation
        // later.
        shipped = {ms[kGame], float(ms[kGame] / 1000.0)};
        std::fprintf(out, "  sub-steps per frame at this frame time: %d\n",
                     subStepCount(shipped.frameSeconds));
        judge("game frame <= 1.15 x floor (c) + panel", ms[kGame] <= 1.15 * ms[kQuadPanel]);
        judge("game frame <= 1.4 x floor (c)", ms[kGame] <= 1.4 * ms[kQuad]);
        const bool twoCores = coresAvailable() <= 2;
        // The limit and the target's wording are chosen by the same test, so they agree. A frame
        // of 10 ms passes on two cores, where the limit is 16.7 ms, and misses on four, where it
        // is 8.3 ms.
        const double limit = twoCores ? 16.7 : 8.3;
        char target[128];
        std::snprintf(target, sizeof target, "game frame <= %.1f ms with %s", limit,
                      twoCores ? "2 cores" : "all cores");
        judge(target, ms[kGame] <= limit);
    }

    // The terrain alone over the clear, per pixel against the full-screen quad.
    // The game's frame with the jump preview hidden and shown, taking turns,
    // with the explorer at rest on the start plateau: at 60 Hz frame times
    // with a seeded jitter of up to 0.5 ms, as paced frames come, whose step
    // length changes every frame so both paths are stepped again each frame;
    // at this unpaced run's own clock, whose shorter frames make the paths
    // longer in steps; and at a steady 1/60 s, where nothing changes and
    // nothing is stepped again. Then what one stepping costs on its own.
    void jumpPreview() {
        restore(*game, *start);
        // 600 frames of 1/120 s are 5 seconds of game time. They come before the counters are read
        // below, so the steppings they may cause are not counted.
        for (int k = 0; k < 600; ++k) runFrame(*game, 1.0f / 120);  // come to rest
        JumpPreview& preview = game->jumpPreview;
        // Wraps a frame so that the preview is in the wanted state before it runs. The state is
        // checked first because toggle() flips it: calling it on each frame would alternate hidden
        // and shown inside one variant. The flag and the frame are captured by value, as the
        // returned function outlives this call.
        const auto shown = [&preview](bool on, std::function<void()> frame) {
            return [&preview, on, frame] {
                if (preview.isShown() != on) preview.toggle();
                frame();
            };
        };
        // The fixed seed gives the same jitter sequence on every run. Frame times fall between
        // about 16.17 and 17.17 ms. The hidden and shown variants draw in turn from this one
        // engine, so they share its range but not the same values.
        std::mt19937 engine(1);
        std::uniform_real_distribution<float> jitter(-0.0005f, 0.0005f);
        const auto pacedFrame = [&] { runFrame(*game, 1.0f / 60 + jitter(engine)); };
        double oldTime = glfwGetTime();
        const auto clockFrame = [&] { runFrame(*game, frameTime(oldTime)); };
        const auto steadyFrame = [&] { runFrame(*game, 1.0f / 60); };
        // The counters run on from earlier frames, so their values are kept here and subtracted
        // when the totals are printed.
        const int pathsBefore = preview.pathRuns(), figuresBefore = preview.figureRuns();
        // The differences are a few percent of a frame: more turns than the other frame figures.
        const int turns = 4 * scale.frameTurns;
        // The variants come in pairs, hidden then shown: row k of the table reads ms[2k] and ms[2k
        // + 1]. The jittered pair is 0 and 1, the clock pair 2 and 3, the steady pair 4 and 5, and
        // the two targets below use the first and the last pair by number.
        const std::vector<double> ms = medianNsPerUnit(
            {shown(false, pacedFrame), shown(true, pacedFrame), shown(false, clockFrame),
             shown(true, clockFrame), shown(false, steadyFrame), shown(true, steadyFrame)},
            turns, scale.framesPerTurn, 1e6, [] {});
        // The last variant leaves the preview shown. It is hidden again so that the sections after
        // this one time the frame without it.
        if (preview.isShown()) preview.toggle();
        // Three of the six variants show the preview, and the count takes one frame per turn more
        // than the medians do. With 40 turns of 20 frames that is 40 x 21 x 3 = 2520.
        const int shownFrames = turns * (scale.framesPerTurn + 1) * 3;
        heading("Jump preview (F2), shipped level, explorer at rest: medians of " +
                std::to_string(turns * scale.framesPerTurn) + " frames each");
        const char* rows[] = {"60 Hz frames, jittered (paths stepped every frame)",
                              "unpaced clock frames (paths stepped every frame)",
                              "steady 1/60 s frames (nothing stepped again)"};
        for (int k = 0; k < 3; ++k)
            std::fprintf(out, "  %-52s hidden %6.3f, shown %6.3f ms/frame   %+.3f ms\n", rows[k],
                         ms[2 * k], ms[2 * k + 1], ms[2 * k + 1] - ms[2 * k]);
        std::fprintf(out, "  paths stepped %d times and figures %d times in %d shown frames\n",
                     preview.pathRuns() - pathsBefore, preview.figureRuns() - figuresBefore,
                     shownFrames);
        previewStepping();
        sceneHandOver(shown, pacedFrame);
        // Judged as a difference in ms and not as a ratio: 5.00 hidden and 5.15 shown passes, at
        // 0.15 ms. The pair on the run's own clock is printed but has no target.
        judge("preview shown <= hidden + 0.2 ms, 60 Hz frames", ms[1] - ms[0] <= 0.2);
        judge("preview shown <= hidden + 0.2 ms, nothing changed", ms[5] - ms[4] <= 0.2);
    }

    // The jittered frame with the scene handed over early and without, the
    // preview hidden and shown: what the game's choice from its cores gives here.
    template <class Shown>
    void sceneHandOver(const Shown& shown, const std::function<void()>& frame) {
        // The game's own choice, kept because the variants overwrite it. It is put back after the
        // timing and also tells the printed line whether the hand-over is made on this machine.
        const bool own = game->handOverScene;
        const auto handedOver = [this](bool on, std::function<void()> run) {
            return [this, on, run] {
                game->handOverScene = on;
                run();
            };
        };
        // Again in pairs, without the hand-over and then with it: 0 and 1 with the preview hidden,
        // 2 and 3 with it shown. The printed differences are with minus without, so a negative
        // figure means that handing the scene over early made the frame shorter.
        const std::vector<double> ms = medianNsPerUnit(
            {handedOver(false, shown(false, frame)), handedOver(true, shown(false, frame)),
             handedOver(false, shown(true, frame)), handedOver(true, shown(true, frame))},
            2 * scale.frameTurns, scale.framesPerTurn, 1e6, [] {});
        game->handOverScene = own;
        if (game->jumpPreview.isShown()) game->jumpPreview.toggle();
        std::fprintf(out, "  the scene handed over before the preview and the panel (%s with %d "
                          "cores): hidden %+.3f ms, shown %+.3f ms against not\n",
                     own ? "made" : "not made", coresAvailable(), ms[1] - ms[0], ms[3] - ms[2]);
    }

    // One stepping of the preview alone: both paths, and both paths with the figures.
    void previewStepping() {
        // A preview of its own and a copy of the player, so the changes made below to position and
        // gravity do not reach the game, and its preview's counters are left alone.
        JumpPreview preview;
        Player explorer = *game->player;
        int flip = 0;
        const std::vector<double> ns = medianNsPerUnit(
            {[&] {
                 // The explorer is changed before each call so that follow() has something new to
                 // step. A moved position is the case timed as both paths; the changed gravity in
                 // the second function is the case timed as paths and figures.
                 explorer.Position.x += (flip++ % 2 == 0) ? 0.25f : -0.25f;
                 preview.follow(explorer, *game->enemy, *game->world, 1.0f / 60);
             },
             [&] {
                 explorer.gravity += (flip++ % 2 == 0) ? 1.0f : -1.0f;
                 preview.follow(explorer, *game->enemy, *game->world, 1.0f / 60);
             }},
            scale.frameTurns, scale.framesPerTurn, 1, [] {});
        std::fprintf(out, "  %-52s %9.3f ms\n", "stepping both paths", ns[0] / 1e6);
        std::fprintf(out, "  %-52s %9.3f ms\n", "stepping both paths and the figures", ns[1] / 1e6);
    }

    // Costs are isolated by subtraction. Say the quad frame takes 2.5 ms, the swap alone 0.5, the
    // terrain over the clear 1.8, the clear alone 1.0, and the terrain covers 0.4 of the screen. A
    // screen of quad then costs 2.0 ms and the terrain 0.8 ms, and 0.8 / (0.4 x 2.0) gives 1.00 x
    // the quad's cost per pixel.
    void terrainCost(const std::vector<double>& ms) {
        const double share = terrainShare(*game);
        const double quadPerScreen = ms[kQuad] - ms[kSwapOnly];
        std::fprintf(out, "  the terrain covers %.0f%% of the screen; a screen of the full-screen "
                          "quad costs %.3f ms\n",
                     100.0 * share, quadPerScreen);
        const struct {
            const char* name;
            double ms;
        } ways[] = {{"from the level's textures", ms[kTerrainAlone] - ms[kClearAlone]},
                    {"as its blocks' quads", ms[kBlockTerrainAlone] - ms[kClearAlone]}};
        for (const auto& way : ways)
            std::fprintf(out, "  terrain %-27s %6.3f ms/frame, %.2f x the quad's cost per pixel\n",
                         way.name, way.ms, way.ms / (share * quadPerScreen));
    }

    // The game's own loop, standing still, for the run's seconds of play.
    struct Play {
        // The CPU time is that of the whole process, so with several threads busy this can go
        // above 1: a value of 2.5 means two and a half cores' worth of work.
        double cpuPerSecond;  // CPU seconds of the whole process per second of play
        double framesPerSecond;
    };
    Play play(bool paced) {
        // The second argument asks for no pacing, hence the negation. The swap interval is set
        // back to 0 before returning, since the next sections expect unpaced frames.
        FramePacer pacer = startPacing(game->getWindow(), !paced);
        restore(*game, *start);
        double oldTime = glfwGetTime();
        // One frame first, so the pacer has a frame start to pace from.
        runFrame(*game, frameTime(oldTime));
        pacer.pace();
        int frames = 0;
        const std::int64_t wallFrom = monotonicNs(), cpuFrom = processCpuNs();
        const std::int64_t until = wallFrom + std::int64_t(scale.playSeconds * 1e9);
        // The clock is checked before a frame starts, so the last frame can end after the planned
        // time. That is why the elapsed time is read again below instead of being taken from
        // playSeconds.
        for (; monotonicNs() < until; ++frames) {
            runFrame(*game, frameTime(oldTime));
            pacer.pace();
        }
        const double wall = double(monotonicNs() - wallFrom);
        const double cpu = double(processCpuNs() - cpuFrom);
        glfwSwapInterval(0);
        // Nanoseconds over nanoseconds, then frames over seconds. With 600 frames in 10 s of wall
        // time and 4 s of CPU time the result is 0.4 and 60, which the table shows as 400 ms per s
        // and 60.0 frames/s.
        return {cpu / wall, frames / (wall / 1e9)};
    }

    void playing() {
        // The interval is in seconds, so its reciprocal is the rate in Hz.
        const double refresh = 1.0 / refreshInterval(game->getWindow());
        heading("Playing, standing still on the shipped level: the game's own loop for " +
                std::to_string(scale.playSeconds).substr(0, 4) + " s each, the screen reporting " +
                std::to_string(int(std::lround(refresh))) + " Hz");
        // The two initialisers run one after the other, paced first, so the plays do not compete
        // for the cores.
        const Play paced = play(true), unpaced = play(false);
        std::fprintf(out, "  %-52s %9s %14s\n", "", "frames/s", "CPU ms per s");
        std::fprintf(out, "  %-52s %9.1f %14.0f\n", "paced (vsync asked, frames a refresh apart)",
                     paced.framesPerSecond, 1000.0 * paced.cpuPerSecond);
        std::fprintf(out, "  %-52s %9.1f %14.0f\n", "unpaced (QUARRYDELVE_UNPACED=1)",
                     unpaced.framesPerSecond, 1000.0 * unpaced.cpuPerSecond);
        std::fprintf(out, "  paced play takes %.0f%% of the unpaced CPU time (the X server's own "
                          "share of each frame not counted)\n",
                     100.0 * paced.cpuPerSecond / unpaced.cpuPerSecond);
        // The 1% margin lets a 60 Hz screen pass at up to 60.6 frames/s.
        judge("paced: no more frames than the screen shows", paced.framesPerSecond <= refresh * 1.01);
    }

    // How old the newest input is when the step reads it, paced, in both loop orders.
    void inputAge() {
        restore(*game, *start);
        // A full run takes 6 turns of 60 frames, 360 frames in each order; a smoke run takes 5.
        const int turns = scale.smoke ? 1 : 6, framesPerTurn = scale.smoke ? 5 : 60;
        const InputAges a = measureInputAge(*game, turns, framesPerTurn);
        restore(*game, *start);
        heading("Input age at the step: the end of the event poll to the next frame's step, "
                "paced at " + std::to_string(int(std::lround(1000.0 / a.intervalMs))) +
                " Hz, standing still, " + std::to_string(turns * framesPerTurn) +
                " frames each, taking turns");
        std::fprintf(out, "  %-52s %9s %9s\n", "", "median us", "worst us");
        std::fprintf(out, "  %-52s %9.1f %9.1f\n", "swap, poll, pace (the earlier order)",
                     1000.0 * a.pollThenPace.medianMs, 1000.0 * a.pollThenPace.worstMs);
        std::fprintf(out, "  %-52s %9.1f %9.1f\n", "swap, pace, poll (the game's order)",
                     1000.0 * a.paceThenPoll.medianMs, 1000.0 * a.paceThenPoll.worstMs);
        judge("input age at the step <= 1 ms, median", a.paceThenPoll.medianMs <= 1.0);
    }

    void printStep(const StepFigures& s) {
        // At least 1, so a level without blocks does not divide by zero.
        const double blocks = double(std::max<std::size_t>(s.blocks, 1));
        std::fprintf(out, "  %-52s %9.1f ns/step  %6.2f ns/block\n", "stepSimulation, D held",
                     s.step, s.step / blocks);
        // The ratio is the real step over the plain pass: 500 ns against 250 ns prints 2.00, and a
        // value below 1 means the step is faster than testing each block in turn.
        std::fprintf(out, "  %-52s %9.1f ns/step  %6.2f ns/block   step/floor %.2f\n",
                     "the plain pass: the player's box, every block", s.playerBox,
                     s.playerBox / blocks, s.step / s.playerBox);
        std::fprintf(out, "  %-52s %9.1f ns/step  %6.2f ns/block   step/floor %.2f\n",
                     "the plain pass: both boxes, every block", s.bothBoxes,
                     s.bothBoxes / blocks, s.step / s.bothBoxes);
    }

    void shippedStep() {
        const StepFigures s = measureStep(*game, *start, scale.stepRuns, scale.stepsPerRun);
        heading("Simulation step, shipped level: " + std::to_string(s.blocks) +
                " blocks, median of " + std::to_string(scale.stepRuns) + " runs of " +
                std::to_string(scale.stepsPerRun) + " steps");
        printStep(s);
    }

    // A frame's whole simulation, all its sub-steps, beside the game's frame.
    void frameSimulation() {
        heading("A frame's whole simulation, shipped level, D held: simulateFrame, median of " +
                std::to_string(scale.simulationRuns) + " runs of 20 frames");
        std::fprintf(out, "  %-28s %9s %14s %18s\n", "frame time", "sub-steps", "us per frame",
                     "of the game frame");
        const struct {
            std::string name;
            float seconds;
        } times[] = {{"this run's game frame", shipped.frameSeconds},
                     {"1/240 s", 1.0f / 240},
                     {"1/60 s", 1.0f / 60},
                     {"1/30 s", 1.0f / 30},
                     {"0.1 s (the cap)", kFrameTimeCap}};
        // The time of the first row, the one at this run's own frame time, which the target below
        // is judged on.
        double measured = 0;
        for (const auto& t : times) {
            const double us =
                frameSimulationNs(*game, *start, t.seconds, scale.simulationRuns, 20) / 1000.0;
            // The row is recognised by its address, which works because t is a reference into the
            // array. As a copy it would match no row, and measured would stay at 0.
            if (&t == &times[0]) measured = us;
            // The share sets microseconds against the frame in microseconds: 50 us in a 5 ms frame
            // is 50 / 5000, or 1.00%.
            std::fprintf(out, "  %-28s %9d %14.2f %17.2f%%\n", t.name.c_str(),
                         subStepCount(t.seconds), us, 100.0 * us / (1000.0 * shipped.frameMs));
        }
        restore(*game, *start);
        judge("the frame's simulation < 5% of the frame", measured < 0.05 * 1000.0 * shipped.frameMs);
    }

    // One generated size: its frame and step beside the shipped level's,
    // taking turns. Returns the two ratios.
    std::pair<double, double> growthRow(World* generated) {
        World* const own = game->world;
        restore(*game, *start);
        // The shipped world goes first, so index 0 is shipped and index 1 generated in both
        // vectors, while the table prints the generated figure first. Taking turns within one call
        // puts both worlds under the same conditions of the machine.
        const std::vector<double> ms =
            gameFrames({own, generated}, scale.growthTurns, scale.growthFramesPerTurn);
        const std::vector<double> ns =
            stepsOn(*game, *start, {own, generated}, scale.stepRuns, scale.stepsPerRun);
        restore(*game, *start);
        std::fprintf(out, "  %9s %10.3f %10.3f %7.2f %10.1f %10.1f %7.2f\n",
                     withSpaces(long(generated->objects.size())).c_str(), ms[1], ms[0],
                     ms[1] / ms[0], ns[1], ns[0], ns[1] / ns[0]);
        // Generated over shipped, the frame first and then the step: 5.5 ms against 5.0 ms gives
        // 1.10, which growth holds against its limit of 1.15.
        return {ms[1] / ms[0], ns[1] / ns[0]};
    }

    void growth() {
        heading("Growth: the shipped map's columns repeated to the right to each size (the same"
                " screen at the start), beside the shipped level, taking turns; medians of " +
                std::to_string(scale.growthTurns * scale.growthFramesPerTurn) + " frames and " +
                std::to_string(scale.stepRuns) + " runs of " + std::to_string(scale.stepsPerRun) +
                " steps (D held)");
        std::fprintf(out, "  %9s %10s %10s %7s %10s %10s %7s\n", "blocks", "frame ms",
                     "shipped", "ratio", "step ns", "shipped", "ratio");
        const int judged = judgedSize(scale);
        // Replaced in the loop, because the judged size is one of growthBlocks.
        std::pair<double, double> atJudged{0, 0};
        for (int blocks : scale.growthBlocks) {
            // One path is added per size, in the order of growthBlocks, and sizeStartups pairs the
            // two lists by index. growthRow puts the game's own world back, so tileData here is
            // the shipped map's on each pass.
            maps.push_back(writeRepeatedMap(scratch, game->world->tileData, blocks));
            // Kept, like the game's world, for the rest of the run.
            World* generated = new World(maps.back().c_str(), glm::vec2(32.0f, 32.0f));
            const std::pair<double, double> ratios = growthRow(generated);
            if (blocks == judged) atJudged = ratios;
        }
        judge("frame on " + withSpaces(judged) + " blocks <= 1.15 x shipped", atJudged.first <= 1.15);
        judge("step on " + withSpaces(judged) + " blocks <= 1.2 x shipped", atJudged.second <= 1.2);
    }

    // A reload of the shipped level, and of the judged size's generated map,
    // in the game's window; the shipped level is back in place afterwards.
    void reloads() {
        const int judged = judgedSize(scale);
        // Written here instead of taken from maps, because the reload-only run has not been
        // through growth. It is not added to maps either, which would break the pairing by index.
        // It must come before the first reload, while tileData is still the shipped map's.
        const std::string generated = writeRepeatedMap(scratch, game->world->tileData, judged);
        const int runs = scale.smoke ? 3 : 41;
        heading("Reload of the level while the game runs: reloadLevel (read, the new world "
                "built, the old freed) and the first frame on it, presented and finished; "
                "medians of " + std::to_string(runs) + " reloads each");
        std::fprintf(out, "  %9s %9s %9s %9s %9s\n", "blocks", "read ms", "build ms",
                     "frame ms", "total ms");
        double shippedTotal = 0;
        for (const std::string& map : {std::string(kLevelFile), generated}) {
            restore(*game, *start);
            const ReloadFigures r = measureReload(*game, map, runs);
            std::fprintf(out, "  %9s %9.2f %9.2f %9.2f %9.2f\n", withSpaces(long(r.blocks)).c_str(),
                         r.read, r.build, r.frame, r.total);
            if (map == kLevelFile) shippedTotal = r.total;
        }
        // The loop ends on the generated map, so the shipped level is loaded once more for what
        // follows. Reloading replaces game->world and frees the old one, so a World pointer taken
        // before this section must not be used after it.
        reloadLevel(*game, kLevelFile);
        restore(*game, *start);
        const bool twoCores = coresAvailable() <= 2;
        // With two cores or fewer the figures are printed but not judged, and the summary counts
        // one target less.
        if (!twoCores) judge("reload of the shipped level <= 16.7 ms, all cores", shippedTotal <= 16.7);
    }

    void startupAndMemory() {
        const StartupFigures s = measureStartup(scale);
        heading("Start-up, process start to first presented frame, median of " +
                std::to_string(s.runs) + " fresh processes each");
        // Without a successful child there is nothing to divide by, so the target is recorded as
        // missed. The return also leaves out the memory table, whose figures come from the same
        // children.
        if (s.runs == 0) {
            std::fprintf(out, "  the start-up children failed\n");
            judge("start-up <= 1.1 x floor", false);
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
        // The part of the gap that repeated sheet loads explain. The measured duration covers 50
        // loads, and the floor already makes one load itself. At 100 ms for the 50, one load is 2
        // ms; with 6 sheets the 5 extra take 10 ms, which is 25% of a 40 ms gap. A gap of zero or
        // less prints 0%.
        const double gap = s.gamePresented - s.floorPresented;
        const double load = s.cloudLoadsDuration / 50.0;
        const double extraLoads = load * (s.cloudSheets - 1.0);
        std::fprintf(out, "  a load of the cloud sheet takes %.2f ms; the game's %.0f beyond the "
                          "floor's one, %.1f ms, are %.0f%% of the %.1f ms difference\n",
                     load, s.cloudSheets - 1.0, extraLoads,
                     gap > 0 ? 100.0 * extraLoads / gap : 0.0, gap);
        const double firstFrame = s.gamePresented - s.gameAssembled;
        std::fprintf(out, "  the game's first frame took %.1f ms, a later one %.1f ms: the renderer "
                          "builds a pipeline at its first draw with it (the sprites', the "
                          "terrain's), %.1f ms for one sprite drawn after the floor, which draws "
                          "none\n",
                     firstFrame, s.gameLaterFrame, s.floorFirstDraw);
        // Adds the cost of a first sprite draw to the floor for a closer comparison. This ratio is
        // for reading; the target below uses the bare floor.
        std::fprintf(out, "  %-52s %9.1f ms   game/that %.2f\n", "floor and that one sprite drawn",
                     s.floorPresented + s.floorFirstDraw,
                     s.gamePresented / (s.floorPresented + s.floorFirstDraw));
        judge("start-up <= 1.1 x floor", s.gamePresented <= 1.1 * s.floorPresented);

        heading("Memory");
        std::fprintf(out, "  %-52s %9.1f MiB\n", "game: peak resident after start-up",
                     s.gamePeakKiB / 1024.0);
        std::fprintf(out, "  %-52s %9.1f MiB\n", "floor: peak resident at its first frame",
                     s.floorPeakKiB / 1024.0);
        // Worked out from the sheet's size and not measured: 5 copies of 512 x 256 pixels at 4
        // bytes each are 2621440 bytes, or 2.5 MiB.
        const double cloudBytes = s.cloudSheets * s.cloudWidth * s.cloudHeight * 4.0;
        std::fprintf(out, "  %-52s %9.1f MiB   (%.0f x %.0f x %.0f x 4 bytes)\n",
                     "texture memory of the clouds' copies of the sheet",
                     cloudBytes / (1024.0 * 1024.0), s.cloudSheets, s.cloudWidth, s.cloudHeight);
    }

    // The real game started on each generated map, beside the shipped level.
    void sizeStartups() {
        heading("Start-up and memory on the generated maps: a fresh game process started from a"
                " folder whose ../terrainFile/terrain.txt is the map, beside one on the shipped"
                " level, alternating; medians");
        std::fprintf(out, "  %9s %5s %11s %10s %7s %11s %10s %14s\n", "blocks", "runs",
                     "start-up ms", "shipped", "ratio", "peak MiB", "shipped", "output");
        const int judged = judgedSize(scale);
        // Both start as misses, so if the children fail for the judged size its two targets still
        // appear in the summary, as missed.
        bool judgedFast = false, judgedQuiet = false;
        for (std::size_t k = 0; k < maps.size(); ++k) {
            const int blocks = scale.growthBlocks[k];
            // Maps of a million blocks or more have their own number of runs.
            const int runs = blocks >= 1000000 ? scale.bigStartupRuns : scale.startupRuns;
            const StartupPair p = compareStartups(runFolderFor(scratch, "..", maps[k]), runs);
            // Compares the text the two processes printed, so a message that appears only on the
            // larger map shows as DIFFERS and misses the second target.
            const bool same = p.map.output == p.shipped.output;
            if (p.runs == 0) {
                std::fprintf(out, "  %9s the start-up children failed\n", withSpaces(blocks).c_str());
                continue;
            }
            std::fprintf(out, "  %9s %5d %11.1f %10.1f %7.2f %11.1f %10.1f %14s\n",
                         withSpaces(blocks).c_str(), p.runs, p.map.presented, p.shipped.presented,
                         p.map.presented / p.shipped.presented, p.map.peakKiB / 1024.0,
                         p.shipped.peakKiB / 1024.0, same ? "as shipped" : "DIFFERS");
            if (blocks == judged) {
                judgedFast = p.map.presented < 3.0 * p.shipped.presented;
                judgedQuiet = same;
            }
        }
        // The children have finished with their run folders by now, and no later section uses the
        // scratch folder.
        std::filesystem::remove_all(scratch);
        judge("start-up on " + withSpaces(judged) + " blocks < 3 x shipped", judgedFast);
        judge("start-up on " + withSpaces(judged) + " blocks prints nothing new", judgedQuiet);
    }

    void summary() {
        heading("Targets");
        int missed = 0;
        for (const Verdict& v : verdicts) {
            std::fprintf(out, "  %-60s %s\n", v.target.c_str(), passOrMiss(v.pass));
            missed += v.pass ? 0 : 1;
        }
        std::fprintf(out, "  %zu targets, %d missed\n", verdicts.size(), missed);
        // A stream that is not a terminal is usually buffered in blocks, so the end of the table
        // is pushed out here.
        std::fflush(out);
    }
};

}  // namespace

// Besides the benchmark itself this program has modes for the child processes that measure a
// start-up or a screen size. They are checked first and return before standard output is
// redirected, so a child writes to the output it was started with.
int main(int argc, char** argv) {
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == kGameStartupMode)
        return runGameStartup(std::stoll(argv[2]), argc == 4 ? argv[3] : nullptr);
    if (argc == 3 && std::string(argv[1]) == kFloorStartupMode)
        return runFloorStartup(std::stoll(argv[2]));
    if (argc == 2 && std::string(argv[1]) == kScreenFramesMode)
        return runScreenFrames(scaleFromEnvironment());
    // "screens [WxH...]": the screens' table alone, at the sizes given or the six.
    const bool screensOnly = argc >= 2 && std::string(argv[1]) == "screens";
    // Arguments that do not read as two numbers around an x are skipped: 1366x768 is kept, a plain
    // word is not. If none is kept the list stays empty, and screens() falls back to its own
    // sizes.
    std::vector<std::pair<int, int>> sizes;
    for (int i = 2; screensOnly && i < argc; ++i) {
        int width = 0, height = 0;
        if (std::sscanf(argv[i], "%dx%d", &width, &height) == 2) sizes.push_back({width, height});
    }
    // "reload": the reloads' table and the start-up alone.
    const bool reloadOnly = argc == 2 && std::string(argv[1]) == "reload";
    // "preview": the jump preview's figures alone.
    const bool previewOnly = argc == 2 && std::string(argv[1]) == "preview";
    // Has to come before run() creates the game, so that the lines printed while it starts already
    // go to standard error and stay out of the table.
    FILE* out = takeReportStream();
    return Bench(out, scaleFromEnvironment(), screensOnly, reloadOnly, previewOnly, sizes).run();
}
