// The tuning panel of a real game window, driven through the panel library's
// own input: each slider moves only its own field of the player, nothing
// moves without a drag, and the frame-time line reads the averaged rate.
// Input is written to the library's IO at the start of each frame, after the
// GLFW backend has polled the (idle) system pointer, and every frame is built
// and drawn by Game::renderImgui through the real backends.

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "game/game.h"
#include "support/scratch.h"

namespace {

// What the next frames see, fed to the library's IO by a hook.
struct FakeInput {
    ImVec2 mouse{-FLT_MAX, -FLT_MAX};
    bool pressed = false;
    float deltaTime = 1.0f / 60.0f;
};
FakeInput input;
bool logText = false;  // the library writes the frame's text to standard output

void feedInput(ImGuiContext*, ImGuiContextHook*) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = input.mouse;
    io.MouseDown[0] = input.pressed;
    io.DeltaTime = input.deltaTime;
}

// The library's own text log; it stops when the first window ends, the panel.
void startTextLog(ImGuiContext*, ImGuiContextHook*) {
    if (logText) ImGui::LogToTTY();
}

void addHook(ImGuiContextHookType type, ImGuiContextHookCallback callback) {
    ImGuiContextHook hook;
    hook.Type = type;
    hook.Callback = callback;
    ImGui::AddContextHook(ImGui::GetCurrentContext(), &hook);
}

// One game with its window, panel and player for the whole program.
Game& panelGame() {
    static Game* game = [] {
        Game* made = new Game(1920, 1080, "Game");
        if (!made->ok()) return made;
        made->layoutFile.path.clear();  // keep the run folder's layout file untouched
        made->player = new Player(glm::vec2(900.0f, 1500.0f), glm::vec2(192.0f, 192.0f));
        addHook(ImGuiContextHookType_NewFramePre, feedInput);
        addHook(ImGuiContextHookType_NewFramePost, startTextLog);
        return made;
    }();
    if (!game->ok()) {
        ADD_FAILURE() << "no game window (is DISPLAY set?)";
        std::exit(1);  // the tests cannot run; exit still removes the scratch folder
    }
    return *game;
}

struct SliderCase {
    const char* label;  // as shown
    float& (*field)(Player&);
    bool rightIsLarger;
    float left, right;  // the values at the slider's two ends
};

float& positionY(Player& p) { return p.Position.y; }
float& positionX(Player& p) { return p.Position.x; }
float& maxGravity(Player& p) { return p.maxGravity; }
float& gravity(Player& p) { return p.gravity; }
float& jumpStrength(Player& p) { return p.jumpStrength; }
float& maxWalkingSpeed(Player& p) { return p.maxWalkingSpeed; }
float& maxRunningSpeed(Player& p) { return p.maxRunningSpeed; }
float& hAcceleration(Player& p) { return p.hAcceleration; }
float& hDeacceleration(Player& p) { return p.hDeacceleration; }

const SliderCase kSliders[] = {
    {"Height", positionY, true, 0, 4000},
    {"Height", positionX, true, 0, 4000},
    {"MaxGrav", maxGravity, true, 0, 4000},
    {"Grav", gravity, true, 0, 2000},
    {"Leg boi", jumpStrength, false, 0, -3000},  // 0 at the left end, -3000 at the right
    {"maxWalki", maxWalkingSpeed, true, 0, 10000},
    {"maxriunnkmmm", maxRunningSpeed, true, 0, 10000},
    {"walkaccilatraion oui", hAcceleration, true, 0, 10000},
    {"walkdeaccilatraion oui", hDeacceleration, true, 0, 5000},
};

std::vector<float> tunedFields(Player& player) {
    std::vector<float> values;
    for (const SliderCase& s : kSliders) values.push_back(s.field(player));
    values.push_back(player.hSpeed);
    values.push_back(player.vSpeed);
    values.push_back(player.maxSpeed);
    return values;
}

class PanelTest : public ::testing::Test {
protected:
    Game& game = panelGame();

    void SetUp() override { resetPlayer(); }

    void resetPlayer() {
        Player& p = *game.player;
        p.Position = {900, 1500};
        p.maxGravity = 2000;
        p.gravity = 1600;
        p.jumpStrength = -800;
        p.maxWalkingSpeed = 300;
        p.maxRunningSpeed = 450;
        p.hAcceleration = 1600;
        p.hDeacceleration = 800;
        input = FakeInput();
        frames(3);  // the panel sizes itself over its first frames
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) game.renderImgui();
    }

    // The panel's text as one frame shows it, a line per row.
    std::vector<std::string> shownText() {
        logText = true;
        testing::internal::CaptureStdout();
        frames(1);
        logText = false;
        std::istringstream stream(testing::internal::GetCapturedStdout());
        std::vector<std::string> shown;
        for (std::string line; std::getline(stream, line);) shown.push_back(line);
        return shown;
    }

    ImGuiWindow& panel() {
        ImGuiWindow* window = ImGui::FindWindowByName("quarrydelve");
        EXPECT_NE(window, nullptr);
        return *window;
    }

    // The widget under the pointer once a frame has seen it there.
    ImGuiID hoveredAt(ImVec2 point) {
        input.mouse = point;
        frames(1);
        return ImGui::GetCurrentContext()->HoveredId;
    }

    // Each widget under the pointer down the panel's contents (below the title
    // bar, above the resize grips), top to bottom, with the middle of its row.
    std::vector<std::pair<ImGuiID, float>> widgetRows(float x) {
        std::vector<std::pair<ImGuiID, float>> rows;
        std::vector<float> first;
        ImGuiWindow& window = panel();
        for (float y = window.Pos.y + window.TitleBarHeight(); y < window.DC.CursorMaxPos.y;
             y += 1.0f) {
            ImGuiID id = hoveredAt({x, y});
            if (id == 0) continue;
            if (rows.empty() || rows.back().first != id) {
                rows.push_back({id, y});
                first.push_back(y);
            }
            rows.back().second = (first.back() + y) / 2;
        }
        return rows;
    }

    // Left and right ends of a slider, found by moving the pointer across it.
    std::pair<float, float> sliderEnds(ImGuiID id, float y) {
        ImGuiWindow& window = panel();
        float left = -1, right = -1;
        for (float x = window.Pos.x; x < window.Pos.x + window.Size.x; x += 1.0f)
            if (hoveredAt({x, y}) == id) {
                if (left < 0) left = x;
                right = x;
            }
        return {left, right};
    }

    // Presses at from, drags to to, releases; returns the field after the press
    // and after the drag.
    std::pair<float, float> drag(ImVec2 from, ImVec2 to, const SliderCase& slider) {
        input.mouse = from;
        frames(1);
        input.pressed = true;
        frames(1);
        float pressed = slider.field(*game.player);
        input.mouse = to;
        frames(2);
        float dragged = slider.field(*game.player);
        input.pressed = false;
        input.mouse = {-FLT_MAX, -FLT_MAX};
        frames(1);
        return {pressed, dragged};
    }
};

TEST_F(PanelTest, EachSliderMovesOnlyItsOwnField) {
    ImGuiWindow& window = panel();
    // Nine rows of nine different widgets: the two "Height" sliders are apart.
    std::vector<std::pair<ImGuiID, float>> rows =
        widgetRows(window.Pos.x + window.WindowPadding.x + 4);
    ASSERT_EQ(rows.size(), 9u);
    std::set<ImGuiID> identities;
    for (auto& row : rows) identities.insert(row.first);
    ASSERT_EQ(identities.size(), 9u);
    auto [left, right] = sliderEnds(rows[0].first, rows[0].second);
    ASSERT_GT(right - left, 40.0f);
    for (size_t i = 0; i < 9; ++i) {
        const SliderCase& slider = kSliders[i];
        SCOPED_TRACE("slider " + std::to_string(i + 1) + " " + slider.label);
        resetPlayer();
        std::vector<float> before = tunedFields(*game.player);
        const float y = rows[i].second;
        auto [pressed, dragged] = drag({left + (right - left) * 0.25f, y},
                                       {left + (right - left) * 0.75f, y}, slider);
        std::vector<float> after = tunedFields(*game.player);
        for (size_t f = 0; f < after.size(); ++f)
            if (f != i) EXPECT_EQ(after[f], before[f]) << "field " << f << " moved";
        EXPECT_NE(pressed, before[i]) << "the press sets the value under the pointer";
        if (slider.rightIsLarger)
            EXPECT_GT(dragged, pressed);
        else
            EXPECT_LT(dragged, pressed);
    }
}

TEST_F(PanelTest, OpensWideEnoughForEveryLabel) {
    // With no saved layout the panel takes its first-use size: every row,
    // slider and label, ends inside the area the panel shows.
    ImGuiWindow& window = panel();
    EXPECT_LE(window.DC.CursorMaxPos.x, window.InnerClipRect.Max.x)
        << "a label runs past the panel's right edge";
    EXPECT_LE(window.DC.CursorMaxPos.y, window.InnerClipRect.Max.y)
        << "the last line runs past the panel's bottom";
}

TEST_F(PanelTest, ASizeTheUserGivesThePanelStays) {
    ImGuiWindow& window = panel();
    const ImVec2 opened = window.SizeFull;
    ImGui::SetWindowSize("quarrydelve", ImVec2(300, 200));
    frames(3);
    EXPECT_EQ(panel().SizeFull.x, 300);
    EXPECT_EQ(panel().SizeFull.y, 200);
    ImGui::SetWindowSize("quarrydelve", opened);
    frames(3);
}

TEST_F(PanelTest, EachSliderSpansItsRangeLinearly) {
    ImGuiWindow& window = panel();
    std::vector<std::pair<ImGuiID, float>> rows =
        widgetRows(window.Pos.x + window.WindowPadding.x + 4);
    ASSERT_EQ(rows.size(), 9u);
    auto [left, right] = sliderEnds(rows[0].first, rows[0].second);
    ASSERT_GT(right - left, 40.0f);
    const float middle = (left + right) / 2, quarter = (right - left) / 4;
    for (size_t i = 0; i < 9; ++i) {
        const SliderCase& slider = kSliders[i];
        SCOPED_TRACE("slider " + std::to_string(i + 1) + " " + slider.label);
        resetPlayer();
        const float y = rows[i].second;
        auto pressAt = [&](float x) { return drag({x, y}, {x, y}, slider).first; };
        EXPECT_EQ(pressAt(left), slider.left);
        EXPECT_EQ(pressAt(right), slider.right);
        // Two pixels' worth of value: the pointer lands on whole pixels.
        const float slack = 2 * std::fabs(slider.right - slider.left) / (right - left - 20);
        const float atMiddle = pressAt(middle);
        EXPECT_NEAR(atMiddle, (slider.left + slider.right) / 2, slack);
        EXPECT_NEAR(pressAt(middle + quarter) - atMiddle, atMiddle - pressAt(middle - quarter),
                    slack)
            << "equal moves of the pointer give equal changes";
    }
}

// Keys the game reads, held by the test (the system's key state for the rest).
std::set<int> heldKeys;

}  // namespace

extern "C" int glfwGetKey(GLFWwindow* window, int key) {
    static auto real = reinterpret_cast<int (*)(GLFWwindow*, int)>(dlsym(RTLD_NEXT, "glfwGetKey"));
    return heldKeys.count(key) != 0 ? GLFW_PRESS : real(window, key);
}

namespace {

struct SteerCase {
    const char* name;
    int key;
    float playerH, playerV, enemyH, enemyV;  // after one step
    bool closes;
};

TEST_F(PanelTest, KeysStillSteerWhileThePanelHasTheKeyboard) {
    if (game.enemy == nullptr) game.enemy = new Enemy({100, 2100}, {96, 96});
    if (game.world == nullptr) game.world = new World(missingFile("terrain.txt").c_str(), {32, 32});
    // Holding the pointer down on a slider gives the panel the keyboard.
    ImGuiWindow& window = panel();
    const float x = window.Pos.x + window.WindowPadding.x + 4;
    input.mouse = {x, widgetRows(x)[2].second};
    frames(1);
    input.pressed = true;
    frames(2);
    ASSERT_TRUE(ImGui::GetIO().WantCaptureKeyboard);

    const float dt = 1.0f / 120, step = 1600 * dt;  // one simulation step
    const SteerCase cases[] = {
        {"D", GLFW_KEY_D, step, 0, step, 0, false},
        {"A", GLFW_KEY_A, -step, 0, -step, 0, false},
        {"S", GLFW_KEY_S, 0, 0, 0, step, false},
        {"W", GLFW_KEY_W, 0, 0, 0, -step, false},
        {"Space", GLFW_KEY_SPACE, 0, -800 + step, 0, 0, false},
        {"Escape", GLFW_KEY_ESCAPE, 0, 0, 0, 0, true},
    };
    for (const SteerCase& c : cases) {
        SCOPED_TRACE(c.name);
        Player& player = *game.player;
        Enemy& enemy = *game.enemy;
        player.hSpeed = player.vSpeed = enemy.hSpeed = enemy.vSpeed = 0;
        player.onGround = 1;  // standing, so Space may jump
        heldKeys = {c.key};
        game.handleEvents(dt);
        heldKeys.clear();
        EXPECT_FLOAT_EQ(player.hSpeed, c.playerH);
        EXPECT_FLOAT_EQ(player.vSpeed, c.playerV);
        EXPECT_FLOAT_EQ(enemy.hSpeed, c.enemyH);
        EXPECT_FLOAT_EQ(enemy.vSpeed, c.enemyV);
        EXPECT_EQ(glfwWindowShouldClose(game.window) != 0, c.closes);
        glfwSetWindowShouldClose(game.window, 0);
    }
    input.pressed = false;
    frames(1);
}

TEST_F(PanelTest, HoveringWithoutPressingChangesNothing) {
    game.player->jumpStrength = 500.0f;  // outside its slider's range: kept as it is
    std::vector<float> before = tunedFields(*game.player);
    ImGuiWindow& window = panel();
    for (float y = window.Pos.y; y < window.Pos.y + window.Size.y; y += 7.0f)
        hoveredAt({window.Pos.x + window.Size.x / 3, y});
    EXPECT_EQ(tunedFields(*game.player), before);
}

TEST_F(PanelTest, ShowsTheStaticLineTheNineLabelsAndTheAverageFrameTime) {
    struct RateCase {
        float deltaTime;
        const char* line;
    };
    const RateCase cases[] = {
        {1.0f / 60.0f, "Application average 16.667 ms/frame (60.0 FPS)"},
        {1.0f / 30.0f, "Application average 33.333 ms/frame (30.0 FPS)"},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.line);
        input.deltaTime = c.deltaTime;
        frames(130);  // longer than the library's averaging window
        std::vector<std::string> shown = shownText();
        ASSERT_EQ(shown.size(), 12u);
        EXPECT_EQ(shown[0], "quarrydelve");
        EXPECT_EQ(shown[1], "Very nice game info window hmhmhmh tetyeysyessss");
        const float values[] = {1500, 900, 2000, 1600, -800, 300, 450, 1600, 800};
        for (int i = 0; i < 9; ++i) {
            char expected[96];
            std::snprintf(expected, sizeof expected, "{ %.3f } %s", values[i], kSliders[i].label);
            EXPECT_EQ(shown[2 + i], expected);
        }
        EXPECT_EQ(shown[11], c.line);
    }
}

}  // namespace
