// The game on screens of other sizes than its 1920 x 1080 picture, each an X
// server of that size started here (Xvfb, on a free display number): the
// window opens at the screen's own video mode, the scene is the 1920 x 1080
// picture scaled uniformly and centred with bars around it (sharp: exact
// squares at 2x, mixed colours only on seams otherwise), the panel keeps its
// share of the picture and is drawn where the library places it, and a slider
// dragged with the real pointer (xdotool) moves its value as at 1920 x 1080.
// F11 and Alt+Enter, typed through the X server, switch to a window and back
// with the scene kept, and the window's size is remembered.

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "game/frame.h"
#include "game/game.h"
#include "support/gl_context.h"

extern char** environ;

namespace {

// What the game asked GLFW for when it made its window.
struct WindowRequest {
    int width = 0, height = 0;
    bool onMonitor = false;
    int refreshHint = -2;
};
WindowRequest requested;

}  // namespace

extern "C" void glfwWindowHint(int hint, int value) {
    static auto real = reinterpret_cast<void (*)(int, int)>(dlsym(RTLD_NEXT, "glfwWindowHint"));
    if (hint == GLFW_REFRESH_RATE) requested.refreshHint = value;
    real(hint, value);
}

extern "C" GLFWwindow* glfwCreateWindow(int width, int height, const char* title,
                                        GLFWmonitor* monitor, GLFWwindow* share) {
    static auto real = reinterpret_cast<GLFWwindow* (*)(int, int, const char*, GLFWmonitor*,
                                                         GLFWwindow*)>(
        dlsym(RTLD_NEXT, "glfwCreateWindow"));
    requested.width = width;
    requested.height = height;
    requested.onMonitor = monitor != nullptr;
    return real(width, height, title, monitor, share);
}

namespace {

const int W = 1920, H = 1080;

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A private X server of one size, DISPLAY pointing at it while it lives.
class PrivateScreen {
public:
    PrivateScreen(int width, int height) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
        // Free numbers as scripts/with-display.sh finds them, above its own range.
        for (int n = 150; n < 250 && pid == 0; ++n) {
            const std::string number = std::to_string(n);
            if (exists("/tmp/.X11-unix/X" + number) || exists("/tmp/.X" + number + "-lock"))
                continue;
            display = ":" + number;
            // -terminate: the server ends with its last client, so a test that
            // dies leaves no server behind.
            const char* argv[] = {"Xvfb", display.c_str(), "-screen", "0", size.c_str(),
                                  "-nolisten", "tcp", "-terminate", nullptr};
            posix_spawn_file_actions_t quiet;
            posix_spawn_file_actions_init(&quiet);
            posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
            pid_t started = 0;
            if (posix_spawnp(&started, "Xvfb", &quiet, nullptr, const_cast<char**>(argv),
                             environ) == 0)
                pid = started;
            posix_spawn_file_actions_destroy(&quiet);
            if (pid != 0 && !waitForSocket(number)) stop();  // taken meanwhile: next number
        }
        if (pid != 0) setenv("DISPLAY", display.c_str(), 1);
    }
    ~PrivateScreen() { stop(); }
    bool up() const { return pid != 0; }

private:
    pid_t pid = 0;
    std::string display;

    bool waitForSocket(const std::string& number) {
        for (int i = 0; i < 200; ++i) {
            if (exists("/tmp/.X11-unix/X" + number)) return true;
            if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
            pause(20);
        }
        return false;
    }
    void stop() {
        if (pid == 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = 0;
    }
};

// Runs xdotool with the given arguments on the current display.
void xdotool(const std::string& arguments) {
    ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << "xdotool " << arguments;
}

struct ScreenCase {
    const char* name;
    int screenWidth, screenHeight;
    int windowWidth, windowHeight;  // 0: full screen
    Letterbox picture;              // where the picture must be, in framebuffer pixels
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

const ScreenCase kScreens[] = {
    {"native_1920x1080", 1920, 1080, 0, 0, {0, 0, 1920, 1080}},
    {"laptop_1366x768", 1366, 768, 0, 0, {0, 0, 1365, 768}},  // 1365.33 wide, rounded
    {"square_1280x1024", 1280, 1024, 0, 0, {0, 152, 1280, 720}},
    {"wide_2560x1440", 2560, 1440, 0, 0, {0, 0, 2560, 1440}},
    {"double_3840x2160", 3840, 2160, 0, 0, {0, 0, 3840, 2160}},
    {"window_1400x1000", 1920, 1080, 1400, 1000, {0, 106, 1400, 788}},  // 787.5 tall
};

// The panel at 1920 x 1080 on first use: its share of the picture's width and
// height (520 x 272 pixels).
const float kPanelWidthShare = 520.0f / W, kPanelHeightShare = 272.0f / H;

// "MaxGrav" (0 to 4000) pressed a quarter and three quarters along at 1920 x 1080.
const float kQuarterAlong = 950.6f, kThreeQuartersAlong = 3024.7f;

using Pixels = std::vector<std::array<unsigned char, 4>>;

// The bound framebuffer's pixels, rows from the top.
Pixels readPixels(int width, int height) {
    Pixels upsideDown(std::size_t(width) * height), pixels(upsideDown.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, upsideDown.data());
    for (int y = 0; y < height; ++y)
        std::copy_n(upsideDown.begin() + std::size_t(height - 1 - y) * width, width,
                    pixels.begin() + std::size_t(y) * width);
    return pixels;
}

// The mouse position the panel sees while probing, as a hook puts it in.
bool probing = false;
ImVec2 probe{-FLT_MAX, -FLT_MAX};
void feedProbe(ImGuiContext*, ImGuiContextHook*) {
    if (!probing) return;
    ImGui::GetIO().MousePos = probe;
    ImGui::GetIO().MouseDown[0] = false;
}

class ScreensTest : public ::testing::TestWithParam<ScreenCase> {
protected:
    static PrivateScreen* screen;
    static Game* game;
    static const ScreenCase* running;

    // One X server and game per screen case, kept over that case's tests.
    static void startCase(const ScreenCase& c) {
        if (running == &c) return;
        stopCase();
        screen = new PrivateScreen(c.screenWidth, c.screenHeight);
        ASSERT_TRUE(screen->up()) << "no Xvfb";
        requested = WindowRequest();
        game = new Game(W, H, "Game");
        ASSERT_TRUE(game->ok());
        ImGui::GetIO().IniFilename = nullptr;  // no layout file from earlier runs
        ImGuiContextHook hook;
        hook.Type = ImGuiContextHookType_NewFramePre;
        hook.Callback = feedProbe;
        ImGui::AddContextHook(ImGui::GetCurrentContext(), &hook);
        testing::internal::CaptureStdout();  // the clouds' tile-sheet lines
        game->init();
        testing::internal::GetCapturedStdout();
        running = &c;
        if (c.windowWidth != 0) toWindow(c.windowWidth, c.windowHeight);
    }
    static void stopCase() {
        if (game != nullptr && game->ok()) shutDown(*game);
        delete game;
        game = nullptr;
        delete screen;
        screen = nullptr;
        running = nullptr;
    }
    static void TearDownTestSuite() { stopCase(); }

    void SetUp() override {
        startCase(GetParam());
        ASSERT_NE(running, nullptr);
        // A fixed scene: the player standing on the start plateau, nothing moving.
        game->player->Position = {900, 1500};
    }

    // F11 through the X server, then the window resized to width x height.
    static void toWindow(int width, int height) {
        focus();
        xdotool("key F11");
        idleFrames(3);
        ASSERT_EQ(glfwGetWindowMonitor(game->window), nullptr) << "F11 left full screen on";
        glfwSetWindowSize(game->window, width, height);
        idleFrames(3);
    }

    static void focus() {
        glfwFocusWindow(game->window);
        for (int i = 0; i < 50 && !glfwGetWindowAttrib(game->window, GLFW_FOCUSED); ++i) {
            pause(10);
            glfwPollEvents();
        }
        ASSERT_TRUE(glfwGetWindowAttrib(game->window, GLFW_FOCUSED));
    }

    // Frames as the game runs them, with no time passing.
    static void idleFrames(int count) {
        for (int i = 0; i < count; ++i) runFrame(*game, 0.0f);
    }

    static ImVec2 framebuffer() {
        int width = 0, height = 0;
        glfwGetFramebufferSize(game->window, &width, &height);
        return ImVec2(float(width), float(height));
    }

    void opensAtTheScreensOwnVideoMode();
    void sceneIsThePictureScaledEvenlyBetweenBars();
    void panelKeepsItsShareAndIsDrawnOverItsMouseArea();
    void sliderDraggedWithTheRealPointerMovesAsAt1920x1080();

    ImGuiWindow& panel() {
        ImGuiWindow* window = ImGui::FindWindowByName("quarrydelve");
        EXPECT_NE(window, nullptr);
        return *window;
    }

    // Frames of the panel alone, over whatever the last frame drew: the
    // pointer's events and the panel's answer to them need no scene.
    static void panelFrames(int count) {
        for (int i = 0; i < count; ++i) {
            glfwPollEvents();
            game->renderImgui();
        }
    }

    // The widget under a probed point once a frame has seen it there.
    ImGuiID hoveredAt(ImVec2 point) {
        probing = true;
        probe = point;
        panelFrames(1);
        probing = false;
        return ImGui::GetCurrentContext()->HoveredId;
    }
};

PrivateScreen* ScreensTest::screen = nullptr;
Game* ScreensTest::game = nullptr;
const ScreenCase* ScreensTest::running = nullptr;

void ScreensTest::opensAtTheScreensOwnVideoMode() {
    const ScreenCase& c = GetParam();
    const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
    EXPECT_EQ(requested.width, c.screenWidth);
    EXPECT_EQ(requested.height, c.screenHeight);
    EXPECT_TRUE(requested.onMonitor);
    EXPECT_EQ(requested.refreshHint, mode->refreshRate);
    EXPECT_EQ(mode->width, c.screenWidth) << "the screen's mode changed";
    EXPECT_EQ(mode->height, c.screenHeight);
    const ImVec2 size = framebuffer();
    EXPECT_EQ(size.x, c.windowWidth != 0 ? c.windowWidth : c.screenWidth);
    EXPECT_EQ(size.y, c.windowWidth != 0 ? c.windowHeight : c.screenHeight);
    EXPECT_EQ(std::system("xdotool search --onlyvisible --name '^Game$' >/dev/null"), 0)
        << "no window titled Game";
}

bool within(Letterbox r, int x, int y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// The picture pixels a screen pixel's span [from, to) covers along one axis
// (in picture pixels), with the share of the span each covers.
struct Cover {
    int first, last;
    double share[2];  // of first and last, when enlarging (at most two)
};
Cover covered(double from, double to, int size) {
    const double inset = 0.02;  // seams this close to an edge count either way
    Cover c{std::clamp(int(std::floor(from + inset)), 0, size - 1),
            std::clamp(int(std::floor(to - inset)), 0, size - 1), {1.0, 0.0}};
    if (c.last == c.first + 1) {
        c.share[0] = (c.last - from) / (to - from);
        c.share[1] = 1.0 - c.share[0];
    }
    return c;
}

// Checks each screen pixel inside the picture against the picture pixels its
// area covers. Enlarging, it must be their mix weighted by the area each
// covers (sharp bilinear: one picture pixel alone gives its exact colour);
// shrinking, a colour lying between theirs. A few steps of rounding allowed.
::testing::AssertionResult scaledFrom(const Pixels& reference, const Pixels& shown,
                                      int shownWidth, Letterbox box, Letterbox panel) {
    const double sx = double(W) / box.width, sy = double(H) / box.height;
    const bool enlarging = sx < 1.0 && sy < 1.0;
    long wrong = 0;
    std::string first;
    for (int y = 0; y < box.height; ++y) {
        const Cover rows = covered(y * sy, (y + 1) * sy, H);
        for (int x = 0; x < box.width; ++x) {
            if (within(panel, box.x + x, box.y + y)) continue;
            const Cover columns = covered(x * sx, (x + 1) * sx, W);
            const auto& got = shown[std::size_t(box.y + y) * shownWidth + box.x + x];
            std::array<double, 3> mix{0, 0, 0};
            std::array<int, 3> low{255, 255, 255}, high{0, 0, 0};
            for (int ry = rows.first; ry <= rows.last; ++ry)
                for (int rx = columns.first; rx <= columns.last; ++rx) {
                    // (Shrinking, a pixel may cover three; no weights then.)
                    const double weight = enlarging ? rows.share[ry - rows.first] *
                                                          columns.share[rx - columns.first]
                                                    : 0.0;
                    for (int ch = 0; ch < 3; ++ch) {
                        const int value = reference[std::size_t(ry) * W + rx][ch];
                        low[ch] = std::min(low[ch], value);
                        high[ch] = std::max(high[ch], value);
                        mix[ch] += weight * value;
                    }
                }
            for (int ch = 0; ch < 3; ++ch) {
                const bool fits = enlarging ? std::fabs(got[ch] - mix[ch]) <= 3.0
                                            : got[ch] + 1 >= low[ch] && got[ch] <= high[ch] + 1;
                if (fits) continue;
                if (wrong++ == 0)
                    first = "screen pixel (" + std::to_string(box.x + x) + ", " +
                            std::to_string(box.y + y) + ") channel " + std::to_string(ch) +
                            " is " + std::to_string(got[ch]) + ", the picture there has " +
                            std::to_string(low[ch]) + " to " + std::to_string(high[ch]) +
                            (enlarging ? ", mixed " + std::to_string(mix[ch]) : "");
                break;
            }
        }
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ; first: " << first;
}

void ScreensTest::sceneIsThePictureScaledEvenlyBetweenBars() {
    const ScreenCase& c = GetParam();
    drawFrame(*game, 0.0f);  // the player's animation frame is set by its first step
    Pixels reference;
    {
        // The picture as drawn at 1920 x 1080, straight into a target of that size.
        OffscreenTarget target(W, H);
        clearToSky();
        game->render(0.0f);
        reference = readPixels(W, H);
    }
    const ImVec2 size = framebuffer();
    const int width = int(size.x), height = int(size.y);
    drawFrame(*game, 0.0f);
    const Pixels shown = readPixels(width, height);
    const Letterbox box = c.picture;
    // The panel lies over the picture; what it covers is left out.
    const ImGuiWindow& over = panel();
    const Letterbox hidden{int(over.Pos.x) - 1, int(over.Pos.y) - 1, int(over.Size.x) + 2,
                           int(over.Size.y) + 2};
    EXPECT_LE(std::abs(box.width * H - box.height * W), W) << "aspect off by over a pixel";

    long barsWrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (within(box, x, y) || within(hidden, x, y)) continue;
            const auto& p = shown[std::size_t(y) * width + x];
            barsWrong += p[0] != Screen::barColour[0] || p[1] != Screen::barColour[1] ||
                         p[2] != Screen::barColour[2];
        }
    EXPECT_EQ(barsWrong, 0) << "pixels outside the picture that are not the bars' colour";
    if (box.width == W || box.width == 2 * W) {
        // A whole-number scale: every picture pixel an exact square of screen pixels.
        const int scale = box.width / W;
        long uneven = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                uneven += !within(hidden, x, y) &&
                          shown[std::size_t(y) * width + x] !=
                              reference[std::size_t(y / scale) * W + x / scale];
        EXPECT_EQ(uneven, 0);
    } else {
        EXPECT_TRUE(scaledFrom(reference, shown, width, box, hidden));
    }
}

void ScreensTest::panelKeepsItsShareAndIsDrawnOverItsMouseArea() {
    const ScreenCase& c = GetParam();
    idleFrames(3);
    ImGuiWindow& window = panel();
    const Letterbox box = c.picture;
    EXPECT_NEAR(window.Size.x / box.width, kPanelWidthShare, 0.01f * kPanelWidthShare);
    // Each of the eleven rows starts on a whole pixel: a few pixels may go.
    EXPECT_NEAR(window.Size.y / box.height, kPanelHeightShare, 0.05f * kPanelHeightShare);
    // At the library's first place for a window, scaled with the picture
    // (here through the switches and resizes that brought the window about).
    const float scale = std::max(box.width / float(W), PanelFit::minimumScale);
    EXPECT_NEAR(window.Pos.x - box.x, 60 * scale, 1.5f);
    EXPECT_NEAR(window.Pos.y - box.y, 60 * scale, 1.5f) << "the panel is not where the picture has it";
    EXPECT_LE(window.DC.CursorMaxPos.x, window.InnerClipRect.Max.x) << "a label is cut off";
    EXPECT_LE(window.DC.CursorMaxPos.y, window.InnerClipRect.Max.y) << "a line is cut off";

    // The title bar is drawn exactly over the panel's own area.
    drawFrame(*game, 0.0f);
    const ImVec2 size = framebuffer();
    const Pixels shown = readPixels(int(size.x), int(size.y));
    auto titleAt = [&](float x, float y) {
        const auto& p = shown[std::size_t(y) * int(size.x) + std::size_t(x)];
        return (p[0] == 41 && p[1] == 74 && p[2] == 122) || (p[0] == 10 && p[1] == 10 &&
                                                               p[2] == 10);
    };
    const float middle = window.Pos.x + window.Size.x / 2, titleY = window.Pos.y + 2;
    EXPECT_TRUE(titleAt(middle, titleY));
    EXPECT_TRUE(titleAt(window.Pos.x + window.Size.x - 4, titleY)) << "right end";
    EXPECT_FALSE(titleAt(window.Pos.x + window.Size.x + 2, titleY)) << "past the right end";
    EXPECT_FALSE(titleAt(middle, window.Pos.y - 2)) << "above the panel";
    glfwSwapBuffers(game->window);
}

void ScreensTest::sliderDraggedWithTheRealPointerMovesAsAt1920x1080() {
    idleFrames(3);
    ImGuiWindow& window = panel();
    // The third slider ("MaxGrav", 0 to 4000), found by its hovered rows.
    const float inside = window.Pos.x + window.WindowPadding.x + 4;
    std::vector<ImGuiID> rows;
    float rowTop = 0, rowBottom = 0;
    for (float y = window.DC.CursorStartPos.y; y < window.Pos.y + window.Size.y; y += 1.0f) {
        const ImGuiID id = hoveredAt({inside, y});
        if (id == 0) continue;
        if (rows.empty() || rows.back() != id) {
            if (rows.size() == 3) break;
            rows.push_back(id);
            rowTop = y;
        }
        rowBottom = y;
    }
    ASSERT_EQ(rows.size(), 3u);
    const ImGuiID slider = rows[2];
    const float y = std::floor((rowTop + rowBottom) / 2);
    // Its ends: the outermost pixels that still hover it.
    auto end = [&](float in, float out) {
        while (std::fabs(out - in) > 1.0f) {
            const float mid = std::floor((in + out) / 2);
            (hoveredAt({mid, y}) == slider ? in : out) = mid;
        }
        return in;
    };
    const float left = end(inside, window.Pos.x), right = end(inside, window.Pos.x + window.Size.x);
    ASSERT_GT(right - left, 100.0f);

    int windowX = 0, windowY = 0;
    glfwGetWindowPos(game->window, &windowX, &windowY);
    focus();
    auto pointer = [&](float x) {
        return std::to_string(windowX + int(x)) + " " + std::to_string(windowY + int(y));
    };
    const float from = left + (right - left) * 0.25f, to = left + (right - left) * 0.75f;
    game->player->maxGravity = 2000;
    xdotool("mousemove " + pointer(from));
    panelFrames(2);
    xdotool("mousedown 1");
    panelFrames(2);
    const float pressed = game->player->maxGravity;
    xdotool("mousemove " + pointer(to));
    panelFrames(2);
    const float dragged = game->player->maxGravity;
    xdotool("mouseup 1");
    panelFrames(2);
    xdotool("mousemove 0 0");
    panelFrames(2);
    // A quarter and three quarters along give what they give at 1920 x 1080
    // (the grab's half width keeps them off 1000 and 3000), within two
    // pixels' worth of value at this size: the pointer lands on whole pixels.
    const float slack = 2 * 4000 / (right - left);
    EXPECT_NEAR(pressed, kQuarterAlong, slack);
    EXPECT_NEAR(dragged, kThreeQuartersAlong, slack);
    EXPECT_EQ(game->player->maxGravity, dragged);
}

// One X server and game per screen, so each case checks all of it in turn.
TEST_P(ScreensTest, WindowSceneAndPanelFitTheScreen) {
    {
        SCOPED_TRACE("the window opens at the screen's own video mode");
        opensAtTheScreensOwnVideoMode();
    }
    {
        SCOPED_TRACE("the scene is the picture scaled evenly, centred between bars");
        sceneIsThePictureScaledEvenlyBetweenBars();
    }
    {
        SCOPED_TRACE("the panel keeps its share and is drawn over its mouse area");
        panelKeepsItsShareAndIsDrawnOverItsMouseArea();
    }
    {
        SCOPED_TRACE("a slider dragged with the real pointer moves as at 1920 x 1080");
        sliderDraggedWithTheRealPointerMovesAsAt1920x1080();
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreensTest, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

// F11 and Alt+Enter through the X server: full screen to a 1280 x 720 window
// and back, the scene untouched, the window's size remembered, and the panel
// still given every key.
TEST(WindowSwitchTest, F11AndAltEnterSwitchAndTheWindowSizeIsKept) {
    PrivateScreen screen(1920, 1080);
    ASSERT_TRUE(screen.up());
    Game game(W, H, "Game");
    ASSERT_TRUE(game.ok());
    ImGui::GetIO().IniFilename = nullptr;
    testing::internal::CaptureStdout();
    game.init();
    testing::internal::GetCapturedStdout();
    Player* const player = game.player;
    World* const world = game.world;
    player->Position = {1234, 1500};
    player->hSpeed = 0;
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) runFrame(game, 0.0f);  // no time passes
    };
    auto size = [&] {
        int width = 0, height = 0;
        glfwGetFramebufferSize(game.window, &width, &height);
        return std::to_string(width) + " x " + std::to_string(height) +
               (glfwGetWindowMonitor(game.window) != nullptr ? " full screen" : " window");
    };
    glfwFocusWindow(game.window);
    frames(3);
    EXPECT_EQ(size(), "1920 x 1080 full screen");
    xdotool("key F11");
    frames(3);
    EXPECT_EQ(size(), "1280 x 720 window");
    EXPECT_EQ(game.screen.picture().width, 1280);
    // Taller at the same scale: the picture moves down, the panel with it.
    glfwSetWindowSize(game.window, 1280, 1000);
    frames(3);
    EXPECT_EQ(game.screen.picture().y, 140);
    const ImGuiWindow* panel = ImGui::FindWindowByName("quarrydelve");
    ASSERT_NE(panel, nullptr);
    EXPECT_NEAR(panel->Pos.y, 140 + 40, 1.5f) << "the panel stayed behind when the picture moved";
    glfwSetWindowSize(game.window, 1000, 600);
    frames(3);
    EXPECT_EQ(size(), "1000 x 600 window");
    glfwFocusWindow(game.window);
    frames(2);
    xdotool("key alt+Return");
    frames(3);
    EXPECT_EQ(size(), "1920 x 1080 full screen");
    EXPECT_TRUE(game.screen.native());
    xdotool("key F11");
    frames(3);
    EXPECT_EQ(size(), "1000 x 600 window") << "the window's size was not kept";
    xdotool("key Return");  // without Alt: no switch
    frames(3);
    EXPECT_EQ(size(), "1000 x 600 window");
    xdotool("keydown x");  // the panel still gets every key
    frames(2);
    EXPECT_TRUE(ImGui::GetIO().KeysDown[GLFW_KEY_X]) << "the panel no longer gets keys";
    xdotool("keyup x");
    frames(1);
    EXPECT_EQ(game.player, player);
    EXPECT_EQ(game.world, world);
    EXPECT_EQ(player->Position, glm::vec2(1234, 1500));
    shutDown(game);
}

// A layout file saved on another picture comes back scaled and moved with the
// picture: one from 1920 x 1080 (no picture section, as every earlier layout
// file) shown on a laptop, and one saved in a 1280 x 720 window shown full
// screen at 1920 x 1080; then the file written keeps the picture it was laid on.
TEST(SavedLayoutTest, APanelSavedOnAnotherPictureKeepsItsShareOfThisOne) {
    struct LayoutCase {
        const char* name;
        int screenWidth, screenHeight;
        const char* saved;
        float expectedX, expectedY, expectedWidth;
    };
    const float laptop = 1365.0f / W;
    const LayoutCase cases[] = {
        {"saved at 1920 x 1080, shown at 1366 x 768", 1366, 768,
         "[Window][quarrydelve]\nPos=100,200\nSize=520,272\nCollapsed=0\n",
         100 * laptop, 200 * laptop, 520 * laptop},
        {"saved in a 1280 x 720 window, shown at 1920 x 1080", 1920, 1080,
         "[Window][quarrydelve]\nPos=40,40\nSize=347,181\nCollapsed=0\n\n"
         "[quarrydelvePicture][Picture]\nScale=0.666667\nOrigin=0.0,0.0\n",
         60, 60, 520.5f},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateScreen screen(c.screenWidth, c.screenHeight);
        ASSERT_TRUE(screen.up());
        Game game(W, H, "Game");
        ASSERT_TRUE(game.ok());
        ImGui::GetIO().IniFilename = nullptr;
        ImGui::LoadIniSettingsFromMemory(c.saved);
        testing::internal::CaptureStdout();
        game.init();
        testing::internal::GetCapturedStdout();
        for (int i = 0; i < 3; ++i) runFrame(game, 0.0f);
        const ImGuiWindow* panel = ImGui::FindWindowByName("quarrydelve");
        ASSERT_NE(panel, nullptr);
        EXPECT_NEAR(panel->Pos.x, c.expectedX, 1.5f);
        EXPECT_NEAR(panel->Pos.y, c.expectedY, 1.5f);
        EXPECT_NEAR(panel->Size.x, c.expectedWidth, 1.5f);
        EXPECT_LE(panel->DC.CursorMaxPos.x, panel->InnerClipRect.Max.x) << "a label is cut off";
        const std::string written = ImGui::SaveIniSettingsToMemory();
        const float scale = float(game.screen.picture().width) / W;
        char picture[64];
        std::snprintf(picture, sizeof picture, "Scale=%.6f\n", scale);
        EXPECT_NE(written.find(std::string("[quarrydelvePicture][Picture]\n") + picture),
                  std::string::npos)
            << written;
        shutDown(game);
    }
}

}  // namespace

// Fits are pure arithmetic: a table of framebuffers, odd ones included.
TEST(FitPictureTest, LargestCentredRectangleOfThePicturesAspect) {
    struct FitCase {
        int width, height;
        Letterbox expected;
    };
    const FitCase cases[] = {
        {1920, 1080, {0, 0, 1920, 1080}},   {3840, 2160, {0, 0, 3840, 2160}},
        {1366, 768, {0, 0, 1365, 768}},     {1280, 1024, {0, 152, 1280, 720}},
        {2560, 1080, {320, 0, 1920, 1080}}, {1920, 1200, {0, 60, 1920, 1080}},
        {1281, 720, {0, 0, 1280, 720}},     {1000, 601, {0, 19, 1000, 563}},
        {1, 1, {0, 0, 1, 1}},               {3, 1000, {0, 499, 3, 2}},
        {0, 0, {0, 0, 0, 0}},               {640, 0, {0, 0, 0, 0}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Letterbox got = fitPicture(c.width, c.height, W, H);
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
    }
}
