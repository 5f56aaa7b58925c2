// The game on screens of other sizes than its 1920 x 1080 picture, each an X
// server of that size started here (Xvfb, on a free display number): the
// window opens at the screen's own video mode, the scene is the 1920 x 1080
// picture scaled uniformly and centred with bars around it (sharp: exact
// squares at 2x, mixed colours only on seams otherwise), the panel keeps its
// share of the picture and is drawn where the library places it, and a slider
// dragged with the real pointer (xdotool) moves its value as at 1920 x 1080.
// F11 and Alt+Enter, typed through the X server, switch to a window and back
// with the scene kept, and the window's size is remembered; the frame in
// which a switch changes the framebuffer's size is drawn as the frames after
// it. Shrunk to one pixel and back, the panel's title bar stays within the
// window, and the layout file left behind shows it at the next start. Mixed
// by area, the terrain from the level's textures differs from its blocks only
// on screen rows across a row boundary.

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "game/frame.h"
#include "game/game.h"
#include "logic/resourceManager.h"
#include "support/gl_context.h"
#include "support/scratch.h"
#include "support/title_bar.h"
#include "support/xServer.h"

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

// While set, the window reports an empty framebuffer, as a minimised one does.
bool minimised = false;

extern "C" void glfwGetFramebufferSize(GLFWwindow* window, int* width, int* height) {
    static auto real = reinterpret_cast<void (*)(GLFWwindow*, int*, int*)>(
        dlsym(RTLD_NEXT, "glfwGetFramebufferSize"));
    real(window, width, height);
    if (minimised) *width = *height = 0;
}

namespace {

const int W = 1920, H = 1080;

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Runs frame() until done() holds, for at most ten seconds: an X event is
// waited for, not guessed at, so a loaded machine only makes the test slower.
bool framesUntil(const std::function<void()>& frame, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        frame();
    }
    return true;
}

// A private X server of one size, DISPLAY pointing at it while it lives.
class PrivateScreen {
public:
    PrivateScreen(int width, int height) : server(width, height, 150) {
        if (server.up()) setenv("DISPLAY", server.name().c_str(), 1);
    }
    bool up() const { return server.up(); }

private:
    XServer server;  // numbers above scripts/with-display.sh's own range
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
    // Bars of 18 and 19 rows: rows counted from the top and from the bottom differ.
    {"window_1000x600", 1920, 1080, 1000, 600, {0, 18, 1000, 563}},
    // As wide as the picture, taller: letterboxed at its own scale, not stretched.
    {"tall_1920x1200", 1920, 1200, 0, 0, {0, 60, 1920, 1080}},
    {"tall_1920x1440", 1920, 1440, 0, 0, {0, 180, 1920, 1080}},
    // Shrunk to 0.45x and 0.3x in a window.
    {"window_864x486", 1920, 1080, 864, 486, {0, 0, 864, 486}},
    {"window_576x324", 1920, 1080, 576, 324, {0, 0, 576, 324}},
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
        game->layoutFile.path.clear();  // no layout file from earlier runs
        ImGuiContextHook hook;
        hook.Type = ImGuiContextHookType_NewFramePre;
        hook.Callback = feedProbe;
        ImGui::AddContextHook(ImGui::GetCurrentContext(), &hook);
        testing::internal::CaptureStdout();  // the clouds' tile-sheet lines
        game->init();
        srand(7);  // the same sky every run
        game->background->clouds = Background::scatterClouds();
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
        ASSERT_TRUE(framesUntil(idleFrame, [] { return glfwGetWindowMonitor(game->window) == nullptr; }))
            << "F11 left full screen on";
        glfwSetWindowSize(game->window, width, height);
        ASSERT_TRUE(framesUntil(idleFrame, [&] {
            return framebuffer().x == float(width) && framebuffer().y == float(height);
        }));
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
    static void idleFrame() { runFrame(*game, 0.0f); }
    static void idleFrames(int count) {
        for (int i = 0; i < count; ++i) idleFrame();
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

// Whether a pixel has a panel title bar's colour, focused or not.
bool isTitleBar(const std::array<unsigned char, 4>& p) {
    return (p[0] == 41 && p[1] == 74 && p[2] == 122) || (p[0] == 10 && p[1] == 10 && p[2] == 10);
}

bool within(Letterbox r, int x, int y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// The picture pixels a screen pixel's span [from, to) covers along one axis
// (in picture pixels), with the share of the span each covers. Down to 0.3x
// a span meets at most five.
struct Cover {
    int first, last;
    double share[5];
};
Cover covered(double from, double to, int size) {
    const double slack = 1e-6;  // an end on a pixel edge does not reach past it
    Cover c{std::clamp(int(std::floor(from + slack)), 0, size - 1),
            std::clamp(int(std::ceil(to - slack)) - 1, 0, size - 1), {}};
    for (int i = c.first; i <= c.last; ++i)
        c.share[i - c.first] = (std::min(to, i + 1.0) - std::max(from, double(i))) / (to - from);
    return c;
}

// The parts of a cover a screen pixel may take along one axis: all of it,
// or where a quad's hard edge crosses it, the pixels on one side: its
// prefixes and suffixes.
std::vector<std::pair<int, int>> parts(const Cover& c) {
    std::vector<std::pair<int, int>> out{{c.first, c.last}};
    for (int k = c.first; k < c.last; ++k) out.push_back({c.first, k});
    for (int k = c.first + 1; k <= c.last; ++k) out.push_back({k, c.last});
    return out;
}

// Checks each screen pixel inside the picture against the picture pixels its
// area covers: it must be their mix weighted by the area each covers (one
// picture pixel alone gives its exact colour), within one level; or, where a
// quad's edge crosses the pixel (the quad takes a screen pixel whose centre
// it covers wholly), the same mix of the pixels on one side along each axis
// or of all but a see-through corner, or where that edge lies over another
// quad's seam, a colour between theirs; those may be no more than edgeShare
// of the pixels.
::testing::AssertionResult scaledFrom(const Pixels& reference, const Pixels& shown,
                                      int shownWidth, Letterbox box, Letterbox panel,
                                      double edgeShare) {
    const double sx = double(W) / box.width, sy = double(H) / box.height;
    long wrong = 0, edges = 0, counted = 0;
    std::string first;
    for (int y = 0; y < box.height; ++y) {
        const Cover rows = covered(y * sy, (y + 1) * sy, H);
        for (int x = 0; x < box.width; ++x) {
            if (within(panel, box.x + x, box.y + y)) continue;
            ++counted;
            const Cover columns = covered(x * sx, (x + 1) * sx, W);
            const auto& got = shown[std::size_t(box.y + y) * shownWidth + box.x + x];
            // The mix of rows [r0, r1] and columns [c0, c1], weights renormalised.
            auto fits = [&](std::pair<int, int> r, std::pair<int, int> c) {
                double mix[3] = {0, 0, 0}, total = 0;
                for (int ry = r.first; ry <= r.second; ++ry)
                    for (int rx = c.first; rx <= c.second; ++rx) {
                        const double w = rows.share[ry - rows.first] * columns.share[rx - columns.first];
                        total += w;
                        for (int ch = 0; ch < 3; ++ch)
                            mix[ch] += w * reference[std::size_t(ry) * W + rx][ch];
                    }
                for (int ch = 0; ch < 3; ++ch)
                    if (std::fabs(got[ch] - mix[ch] / total) > 1.0) return false;
                return true;
            };
            // The same, all of them but picture pixel (ry, rx).
            auto fitsWithout = [&](int skipRow, int skipColumn) {
                double mix[3] = {0, 0, 0}, total = 0;
                for (int ry = rows.first; ry <= rows.last; ++ry)
                    for (int rx = columns.first; rx <= columns.last; ++rx) {
                        if (ry == skipRow && rx == skipColumn) continue;
                        const double w = rows.share[ry - rows.first] * columns.share[rx - columns.first];
                        total += w;
                        for (int ch = 0; ch < 3; ++ch)
                            mix[ch] += w * reference[std::size_t(ry) * W + rx][ch];
                    }
                for (int ch = 0; ch < 3; ++ch)
                    if (total <= 0 || std::fabs(got[ch] - mix[ch] / total) > 1.0) return false;
                return true;
            };
            auto between = [&](const std::array<unsigned char, 4>& colour) {
                for (int ch = 0; ch < 3; ++ch) {
                    int low = 255, high = 0;
                    for (int ry = rows.first; ry <= rows.last; ++ry)
                        for (int rx = columns.first; rx <= columns.last; ++rx) {
                            low = std::min<int>(low, reference[std::size_t(ry) * W + rx][ch]);
                            high = std::max<int>(high, reference[std::size_t(ry) * W + rx][ch]);
                        }
                    if (colour[ch] + 2 < low || colour[ch] > high + 2) return false;
                }
                return true;
            };
            if (fits({rows.first, rows.last}, {columns.first, columns.last})) continue;
            bool edge = false;
            for (const auto& r : parts(rows))
                for (const auto& c : parts(columns)) edge = edge || fits(r, c);
            // A see-through texel at one corner of the pixel: the other three.
            for (int ry = rows.first; ry <= rows.last && !edge; ++ry)
                for (int rx = columns.first; rx <= columns.last && !edge; ++rx)
                    edge = fitsWithout(ry, rx);
            // A quad's edge over another's seam: at least between what it covers.
            if (!edge) edge = between(got);
            if (edge) {
                ++edges;
                continue;
            }
            if (wrong++ == 0)
                first = "screen pixel (" + std::to_string(box.x + x) + ", " +
                        std::to_string(box.y + y) + ") is " + std::to_string(got[0]) + " " +
                        std::to_string(got[1]) + " " + std::to_string(got[2]);
        }
    }
    // A clouds' texel edge (their texels are no whole number of picture
    // pixels) within rounding of a pixel centre may land a pixel over: one in ten thousand.
    if (wrong > counted / 10000)
        return ::testing::AssertionFailure() << wrong << " pixels are no mix of what they cover; first: " << first;
    if (edges > edgeShare * double(counted))
        return ::testing::AssertionFailure()
               << edges << " of " << counted << " pixels take one side of a seam";
    return ::testing::AssertionSuccess();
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
    // The frame sets every camera it draws with: none is left from the reference.
    ResourceManager::GetShader("shader").Use().SetMatrix4("view", glm::mat4(1.0f));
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
    if (box.width % W == 0 && box.height == box.width / W * H) {
        // A whole-number scale: every picture pixel an exact square of screen pixels.
        const int scale = box.width / W;
        long uneven = 0;
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x)
                uneven += !within(hidden, box.x + x, box.y + y) &&
                          shown[std::size_t(box.y + y) * width + box.x + x] !=
                              reference[std::size_t(y / scale) * W + x / scale];
        EXPECT_EQ(uneven, 0);
    } else {
        // Hard edges are the quads' outlines: the terrain's against the sky,
        // the clouds' and the explorer's; a screen pixel shrunk further meets more of them.
        EXPECT_TRUE(scaledFrom(reference, shown, width, box, hidden,
                               0.02 / std::min(1.0, box.width / double(W))));
    }
}

void ScreensTest::panelKeepsItsShareAndIsDrawnOverItsMouseArea() {
    const ScreenCase& c = GetParam();
    idleFrames(3);
    ImGuiWindow& window = panel();
    const Letterbox box = c.picture;
    // Scaled with the picture, but never below the panel's least scale.
    const float scale = std::max(box.width / float(W), PanelFit::minimumScale);
    const float grown = scale / (box.width / float(W));
    EXPECT_NEAR(window.Size.x / box.width, kPanelWidthShare * grown, 0.01f * kPanelWidthShare * grown);
    // Each of the eleven rows starts on a whole pixel: a pixel each may go.
    EXPECT_NEAR(window.Size.y, kPanelHeightShare * grown * box.height, 11.0f);
    // At the library's first place for a window, scaled with the picture
    // (here through the switches and resizes that brought the window about).
    EXPECT_NEAR(window.Pos.x - box.x, 60 * scale, 1.5f);
    EXPECT_NEAR(window.Pos.y - box.y, 60 * scale, 1.5f) << "the panel is not where the picture has it";
    EXPECT_LE(window.DC.CursorMaxPos.x, window.InnerClipRect.Max.x) << "a label is cut off";
    EXPECT_LE(window.DC.CursorMaxPos.y, window.InnerClipRect.Max.y) << "a line is cut off";

    // The title bar is drawn exactly over the panel's own area.
    drawFrame(*game, 0.0f);
    const ImVec2 size = framebuffer();
    const Pixels shown = readPixels(int(size.x), int(size.y));
    auto titleAt = [&](float x, float y) {
        return isTitleBar(shown[std::size_t(y) * int(size.x) + std::size_t(x)]);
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
    const auto frame = [] { panelFrames(1); };
    // The panel has seen the pointer at x (in window coordinates), pressed or not.
    const auto pointerAt = [&](float x, bool down) {
        return [x, y, down] {
            const ImGuiIO& io = ImGui::GetIO();
            return io.MousePos.x == float(int(x)) && io.MousePos.y == float(int(y)) &&
                   io.MouseDown[0] == down;
        };
    };
    xdotool("mousemove " + pointer(from));
    ASSERT_TRUE(framesUntil(frame, pointerAt(from, false)));
    xdotool("mousedown 1");
    ASSERT_TRUE(framesUntil(frame, pointerAt(from, true)));
    panelFrames(1);  // the slider answers the press in the frame that sees it
    const float pressed = game->player->maxGravity;
    xdotool("mousemove " + pointer(to));
    ASSERT_TRUE(framesUntil(frame, pointerAt(to, true)));
    panelFrames(1);
    const float dragged = game->player->maxGravity;
    xdotool("mouseup 1");
    ASSERT_TRUE(framesUntil(frame, pointerAt(to, false)));
    xdotool("mousemove 0 0");
    ASSERT_TRUE(framesUntil(frame, [] { return ImGui::GetIO().MousePos.x <= 0.0f; }));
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

// Builds the game's scene with no layout file (or the saved layout given),
// keeping the clouds' tile-sheet lines out of the output.
void buildScene(Game& game, const char* layout = nullptr) {
    game.layoutFile.path.clear();
    if (layout != nullptr) ImGui::LoadIniSettingsFromMemory(layout);
    testing::internal::CaptureStdout();
    game.init();
    testing::internal::GetCapturedStdout();
}

// F11 and Alt+Enter through the X server: full screen to a 1280 x 720 window
// and back, the scene untouched, the window's size remembered, and the panel
// still given every key.
TEST(WindowSwitchTest, F11AndAltEnterSwitchAndTheWindowSizeIsKept) {
    PrivateScreen screen(1920, 1080);
    ASSERT_TRUE(screen.up());
    Game game(W, H, "Game");
    ASSERT_TRUE(game.ok());
    buildScene(game);
    Player* const player = game.player;
    World* const world = game.world;
    player->Position = {1234, 1500};
    player->hSpeed = 0;
    const auto frame = [&] { runFrame(game, 0.0f); };  // no time passes
    auto size = [&] {
        int width = 0, height = 0;
        glfwGetFramebufferSize(game.window, &width, &height);
        return std::to_string(width) + " x " + std::to_string(height) +
               (glfwGetWindowMonitor(game.window) != nullptr ? " full screen" : " window");
    };
    const auto sizeIs = [&](const std::string& expected) {
        return [&size, expected] { return size() == expected; };
    };
    const auto focused = [&] { return glfwGetWindowAttrib(game.window, GLFW_FOCUSED) != 0; };
    // A key the panel has seen go down (or up).
    const auto keyIs = [](int key, bool down) {
        return [key, down] { return ImGui::GetIO().KeysDown[key] == down; };
    };
    glfwFocusWindow(game.window);
    ASSERT_TRUE(framesUntil(frame, focused));
    EXPECT_EQ(size(), "1920 x 1080 full screen");
    xdotool("key F11");
    EXPECT_TRUE(framesUntil(frame, sizeIs("1280 x 720 window"))) << size();
    frame();  // the picture is fitted in the frame after the switch
    EXPECT_EQ(game.screen.picture().width, 1280);
    // Taller at the same scale: the picture moves down, the panel with it.
    glfwSetWindowSize(game.window, 1280, 1000);
    EXPECT_TRUE(framesUntil(frame, sizeIs("1280 x 1000 window"))) << size();
    frame();
    frame();  // the panel follows the picture one frame later
    EXPECT_EQ(game.screen.picture().y, 140);
    const ImGuiWindow* panel = ImGui::FindWindowByName("quarrydelve");
    ASSERT_NE(panel, nullptr);
    EXPECT_NEAR(panel->Pos.y, 140 + 40, 1.5f) << "the panel stayed behind when the picture moved";
    glfwSetWindowSize(game.window, 1000, 600);
    EXPECT_TRUE(framesUntil(frame, sizeIs("1000 x 600 window"))) << size();
    glfwFocusWindow(game.window);
    ASSERT_TRUE(framesUntil(frame, focused));
    xdotool("key alt+Return");
    EXPECT_TRUE(framesUntil(frame, sizeIs("1920 x 1080 full screen"))) << size();
    frame();
    EXPECT_TRUE(game.screen.native());
    xdotool("key F11");
    EXPECT_TRUE(framesUntil(frame, sizeIs("1000 x 600 window")))
        << "the window's size was not kept: " << size();
    // Without Alt no switch: once the panel has seen Return go down and up,
    // the window is as it was.
    xdotool("keydown Return");
    ASSERT_TRUE(framesUntil(frame, keyIs(GLFW_KEY_ENTER, true)));
    xdotool("keyup Return");
    ASSERT_TRUE(framesUntil(frame, keyIs(GLFW_KEY_ENTER, false)));
    frame();
    EXPECT_EQ(size(), "1000 x 600 window");
    xdotool("keydown x");  // the panel still gets every key
    EXPECT_TRUE(framesUntil(frame, keyIs(GLFW_KEY_X, true))) << "the panel no longer gets keys";
    xdotool("keyup x");
    ASSERT_TRUE(framesUntil(frame, keyIs(GLFW_KEY_X, false)));
    EXPECT_EQ(game.player, player);
    EXPECT_EQ(game.world, world);
    EXPECT_EQ(player->Position, glm::vec2(1234, 1500));
    shutDown(game);
}

std::pair<int, int> framebufferSize(GLFWwindow* window) {
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    return {width, height};
}

// A frame as the game runs it with no time passing, its pixels read back
// before the swap.
Pixels drawnFrame(Game& game) {
    drawFrame(game, 0.0f);
    const auto size = framebufferSize(game.window);
    Pixels shown = readPixels(size.first, size.second);
    glfwSwapBuffers(game.window);
    glfwPollEvents();
    return shown;
}

// The frame in which a switch changes the framebuffer's size is drawn as the
// frames after it are: the framebuffer callback that would set the viewport
// runs only at the next poll, so the frame must set the one it draws with.
TEST(WindowSwitchTest, TheFrameOfASwitchIsDrawnAsTheFramesAfterIt) {
    PrivateScreen screen(1920, 1080);
    ASSERT_TRUE(screen.up());
    Game game(W, H, "Game");
    ASSERT_TRUE(game.ok());
    buildScene(game);
    game.player->Position = {900, 1500};
    const auto size = [&] { return framebufferSize(game.window); };
    // The last frame's pixels, and whether the framebuffer changed size in it.
    Pixels shown;
    bool switched = false;
    const auto frame = [&] {
        const auto before = size();
        shown = drawnFrame(game);
        switched = size() != before;
    };
    // Where the panel lies in the last frame, a pixel around it.
    const auto panelArea = [] {
        const ImGuiWindow* panel = ImGui::FindWindowByName("quarrydelve");
        return Letterbox{int(panel->Pos.x) - 1, int(panel->Pos.y) - 1, int(panel->Size.x) + 2,
                         int(panel->Size.y) + 2};
    };
    glfwFocusWindow(game.window);
    ASSERT_TRUE(framesUntil(frame, [&] { return glfwGetWindowAttrib(game.window, GLFW_FOCUSED) != 0; }));
    struct Switch {
        const char* name;
        std::pair<int, int> to;
    };
    // To the window, letterboxed; back to full screen, at the picture's own size.
    for (const Switch& s : {Switch{"to a window", {1280, 720}}, Switch{"to full screen", {W, H}}}) {
        SCOPED_TRACE(s.name);
        xdotool("key F11");
        ASSERT_TRUE(framesUntil(frame, [&] { return switched; }));
        ASSERT_EQ(size(), s.to);
        const Pixels first = shown;
        const Letterbox firstPanel = panelArea();
        frame();
        const Letterbox panel = panelArea();
        long differ = 0;
        for (int y = 0; y < s.to.second; ++y)
            for (int x = 0; x < s.to.first; ++x) {
                const std::size_t k = std::size_t(y) * s.to.first + x;
                differ += !within(firstPanel, x, y) && !within(panel, x, y) && first[k] != shown[k];
            }
        EXPECT_EQ(differ, 0) << "pixels of the switch's frame that the next frame draws otherwise";
    }
    shutDown(game);
}

// A window shrunk to a single pixel and back: the panel's title bar stays
// within the framebuffer throughout and is drawn there, back at its place
// once there is room, and the layout file the game leaves at one pixel
// shows it within the screen at the next start.
TEST(PanelReachTest, AWindowShrunkToOnePixelAndBackLeavesThePanelReachable) {
    // No file there yet.
    const std::string layoutFile = [] {
        const std::string path = scratchFile("imgui.ini", "");
        std::remove(path.c_str());
        return path;
    }();
    const auto panel = [] { return ImGui::FindWindowByName("quarrydelve"); };
    const auto titleBarIn = [&](std::pair<int, int> size) {
        return titleBarWithin(*panel(), float(size.first), float(size.second));
    };
    // Whether the title bar is drawn at both its ends and in its middle.
    const auto titleBarDrawn = [&](const Pixels& shown, std::pair<int, int> size) {
        const ImGuiWindow* p = panel();
        const int y = int(p->Pos.y) + 4;
        for (int x : {int(p->Pos.x) + 4, int(p->Pos.x + p->Size.x / 2), int(p->Pos.x + p->Size.x) - 4})
            if (!isTitleBar(shown[std::size_t(y) * size.first + x])) return false;
        return true;
    };
    const auto sizeOf = [](const Game& game) { return framebufferSize(game.window); };
    {
        SCOPED_TRACE("shrunk and back");
        PrivateScreen screen(1920, 1080);
        ASSERT_TRUE(screen.up());
        Game game(W, H, "Game");
        ASSERT_TRUE(game.ok());
        buildScene(game);
        game.layoutFile.path = layoutFile;
        const auto frame = [&] { drawnFrame(game); };
        glfwSetWindowMonitor(game.window, nullptr, 100, 100, 1280, 720, GLFW_DONT_CARE);
        ASSERT_TRUE(framesUntil(frame, [&] { return sizeOf(game) == std::make_pair(1280, 720); }));
        for (int i = 0; i < 3; ++i) frame();
        const ImVec2 place = panel()->Pos;
        EXPECT_NEAR(place.x, 40, 1.5f);
        EXPECT_NEAR(place.y, 40, 1.5f);
        for (const auto& size : {std::make_pair(1, 1), std::make_pair(1280, 720), std::make_pair(1, 1)}) {
            SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
            glfwSetWindowSize(game.window, size.first, size.second);
            ASSERT_TRUE(framesUntil(frame, [&] { return sizeOf(game) == size; }));
            for (int i = 0; i < 2; ++i) frame();
            const Pixels shown = drawnFrame(game);
            EXPECT_TRUE(titleBarIn(size));
            if (size.first == 1) continue;  // no room for a whole title bar
            EXPECT_TRUE(titleBarDrawn(shown, size));
            EXPECT_EQ(panel()->Pos.x, place.x) << "the panel is not back at its place";
            EXPECT_EQ(panel()->Pos.y, place.y);
        }
        shutDown(game);  // writes the layout file at one pixel
    }
    std::ifstream file(layoutFile);
    const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(saved.find("[Window][quarrydelve]\nPos=0,0\n"), std::string::npos) << saved;
    {
        SCOPED_TRACE("the next start");
        PrivateScreen screen(1920, 1080);
        ASSERT_TRUE(screen.up());
        Game game(W, H, "Game");
        ASSERT_TRUE(game.ok());
        game.layoutFile.path = layoutFile;
        testing::internal::CaptureStdout();
        game.init();
        testing::internal::GetCapturedStdout();
        for (int i = 0; i < 3; ++i) drawnFrame(game);
        const Pixels shown = drawnFrame(game);
        EXPECT_TRUE(titleBarIn(sizeOf(game)));
        EXPECT_TRUE(titleBarDrawn(shown, sizeOf(game)));
        game.layoutFile.path.clear();
        shutDown(game);
    }
}

// A minimised window has no pixels: the frame draws no scene into the
// framebuffer (what was there stays), while the step still moves the player.
TEST(MinimisedTest, NoSceneIsDrawnAndTheStepGoesOn) {
    PrivateScreen screen(1366, 768);
    ASSERT_TRUE(screen.up());
    Game game(W, H, "Game");
    ASSERT_TRUE(game.ok());
    buildScene(game);
    game.player->Position = {900, 1000};  // in the air above the start plateau
    const unsigned char marker[3] = {200, 0, 200};
    struct Case {
        bool minimised;
        long markedPixels;  // of the window's 1366 x 768 after the frame
    };
    for (const Case& c : {Case{true, 1366L * 768}, Case{false, 0}}) {
        SCOPED_TRACE(c.minimised ? "minimised" : "shown again");
        minimised = c.minimised;
        glClearColor(marker[0] / 255.0f, marker[1] / 255.0f, marker[2] / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        const float before = game.player->Position.y;
        drawFrame(game, 0.05f);
        const Pixels shown = readPixels(1366, 768);
        minimised = false;
        glfwSwapBuffers(game.window);
        long marked = 0;
        for (const auto& p : shown) marked += p[0] == marker[0] && p[1] == marker[1] && p[2] == marker[2];
        EXPECT_EQ(marked, c.markedPixels);
        EXPECT_GT(game.player->Position.y, before) << "the step did not run";
    }
    shutDown(game);
}

// At a scale that is not whole (the picture mixed by area), the frame with
// the scene handed over to the renderer before the preview and the panels is
// the frame without, the preview hidden and shown; the tuning panel's
// frame-rate line, which differs from frame to frame, is left out.
TEST(HandOverTest, AFittedFrameIsTheSameHandedOverOrNot) {
    PrivateScreen screen(1366, 768);
    ASSERT_TRUE(screen.up());
    Game game(W, H, "Game");
    ASSERT_TRUE(game.ok());
    buildScene(game);
    const auto frame = [&game](bool handOver) {
        game.handOverScene = handOver;
        drawFrame(game, 0.0f);  // no time: nothing moves, the paths stay as stepped
        return readPixels(1366, 768);
    };
    for (bool previewShown : {false, true}) {
        SCOPED_TRACE(previewShown ? "preview shown" : "preview hidden");
        if (previewShown) game.jumpPreview.toggle();
        drawFrame(game, 1.0f / 60);  // steps, and so steps the paths
        const Pixels plain = frame(false), handedOver = frame(true);
        const ImGuiWindow* panel = ImGui::FindWindowByName("quarrydelve");
        ASSERT_NE(panel, nullptr);
        const Letterbox left{int(panel->Pos.x) - 1, int(panel->Pos.y) - 1, int(panel->Size.x) + 2,
                             int(panel->Size.y) + 2};
        long differing = 0;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1366; ++x) {
                const std::size_t k = std::size_t(y) * 1366 + x;
                differing += !within(left, x, y) && plain[k] != handedOver[k];
            }
        EXPECT_EQ(differing, 0);
    }
    EXPECT_FALSE(game.jumpPreview.standing().positions.empty()) << "no path was drawn";
    shutDown(game);
}

// Mixed by area, the terrain from the level's textures against the same
// frame with the terrain drawn as its blocks: where a block's edge is hard
// the strip down a map column mixes the rows on either side of it, so the two
// may differ only on screen rows that straddle a row boundary, and do there.
TEST(MixedTerrainTest, FromTheLevelsTexturesItDiffersFromItsBlocksOnlyOnRowSeams) {
    PrivateScreen screen(2560, 1440);
    ASSERT_TRUE(screen.up());
    Game game(W, H, "Game");
    ASSERT_TRUE(game.ok());
    buildScene(game);
    World& world = *game.world;
    drawFrame(game, 0.0f);  // the player's animation frame is set by its first step
    drawFrame(game, 0.0f);
    const Pixels fromTextures = readPixels(2560, 1440);
    world.atlas.index(world.objects, glm::vec2(0.0f));  // unusable: blocks it is
    drawFrame(game, 0.0f);
    const Pixels fromBlocks = readPixels(2560, 1440);
    world.atlas.index(world.objects, world.blocksize);
    const float cameraY = mainCameraOffset(game.player->Position, game.player->Size, W, H).y;
    const double scale = 1440.0 / H;
    // Whether screen row y's picture rows have a row boundary inside them: a
    // picture pixel edge n that the top of a row of blocks snaps to.
    const auto onSeam = [&](int y) {
        for (double n = std::floor(y / scale) + 1; n < (y + 1) / scale; ++n)
            if (32.0 * std::floor((n + 0.5 + cameraY) / 32.0) > n - 0.5 + cameraY) return true;
        return false;
    };
    const ImGuiWindow* panel = ImGui::FindWindowByName("quarrydelve");
    ASSERT_NE(panel, nullptr);
    const Letterbox hidden{int(panel->Pos.x) - 1, int(panel->Pos.y) - 1, int(panel->Size.x) + 2,
                           int(panel->Size.y) + 2};
    long onSeams = 0, elsewhere = 0;
    for (int y = 0; y < 1440; ++y)
        for (int x = 0; x < 2560; ++x) {
            const std::size_t k = std::size_t(y) * 2560 + x;
            if (within(hidden, x, y) || fromTextures[k] == fromBlocks[k]) continue;
            (onSeam(y) ? onSeams : elsewhere) += 1;
        }
    EXPECT_EQ(elsewhere, 0);
    EXPECT_GT(onSeams, 0) << "the level's textures did not draw the terrain";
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
        buildScene(game, c.saved);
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
