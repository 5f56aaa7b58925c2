// The tuning panel of a real game window, driven through the panel library's
// own input: each slider moves only its own field of the player, nothing
// moves without a drag, and the frame-time line reads the averaged rate.
// Input is written to the library's IO at the start of each frame, after the
// GLFW backend has polled the (idle) system pointer, and every frame is built
// and drawn by Game::renderImgui through the real backends.

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "game/game.h"

namespace {

// What the next frames see, fed to the library's IO by a hook.
struct FakeInput {
    ImVec2 mouse{-FLT_MAX, -FLT_MAX};
    bool pressed = false;
    float deltaTime = 1.0f / 60.0f;
};
FakeInput input;
std::string lastFrameText;  // everything the last frame wrote, one line per row

void feedInput(ImGuiContext*, ImGuiContextHook*) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = input.mouse;
    io.MouseDown[0] = input.pressed;
    io.DeltaTime = input.deltaTime;
}

void startTextCapture(ImGuiContext*, ImGuiContextHook*) { ImGui::LogToBuffer(); }

void endTextCapture(ImGuiContext* context, ImGuiContextHook*) {
    lastFrameText = context->LogBuffer.c_str();
    ImGui::LogFinish();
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
        ImGui::GetIO().IniFilename = nullptr;  // keep the run folder's layout file untouched
        made->player = new Player(glm::vec2(900.0f, 1500.0f), glm::vec2(192.0f, 192.0f));
        addHook(ImGuiContextHookType_NewFramePre, feedInput);
        addHook(ImGuiContextHookType_NewFramePost, startTextCapture);
        addHook(ImGuiContextHookType_EndFramePre, endTextCapture);
        return made;
    }();
    if (!game->ok()) {
        ADD_FAILURE() << "no game window (is DISPLAY set?)";
        std::abort();
    }
    return *game;
}

struct SliderCase {
    const char* label;  // the widget's identity
    float& (*field)(Player&);
    bool rightIsLarger;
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
    {"Height", positionY, true},
    {"Height##x", positionX, true},
    {"MaxGrav", maxGravity, true},
    {"Grav", gravity, true},
    {"Leg boi", jumpStrength, false},  // 0 at the left end, -3000 at the right
    {"maxWalki", maxWalkingSpeed, true},
    {"maxriunnkmmm", maxRunningSpeed, true},
    {"walkaccilatraion oui", hAcceleration, true},
    {"walkdeaccilatraion oui", hDeacceleration, true},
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

    void SetUp() override {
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

    // Middle of each slider's row, found by moving the pointer down the panel.
    std::map<ImGuiID, float> sliderRows(float x) {
        std::map<ImGuiID, std::pair<float, float>> spans;
        ImGuiWindow& window = panel();
        for (float y = window.Pos.y; y < window.Pos.y + window.Size.y; y += 1.0f) {
            ImGuiID id = hoveredAt({x, y});
            if (id == 0) continue;
            auto found = spans.try_emplace(id, y, y).first;
            found->second.second = y;
        }
        std::map<ImGuiID, float> rows;
        for (auto& [id, span] : spans) rows[id] = (span.first + span.second) / 2;
        return rows;
    }

    // Left and right ends of the first slider, found by moving the pointer across it.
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
    const float probeX = window.Pos.x + window.WindowPadding.x + 4;
    std::map<ImGuiID, float> rows = sliderRows(probeX);
    const ImGuiID firstId = ImHashStr("Height", 0, window.ID);
    ASSERT_EQ(rows.count(firstId), 1u) << "no \"Height\" slider under the pointer";
    auto [left, right] = sliderEnds(firstId, rows[firstId]);
    ASSERT_GT(right - left, 40.0f);
    for (const SliderCase& slider : kSliders) {
        SCOPED_TRACE(slider.label);
        ImGuiID id = ImHashStr(slider.label, 0, window.ID);
        ASSERT_EQ(rows.count(id), 1u) << "slider not found";
        SetUp();
        std::vector<float> before = tunedFields(*game.player);
        auto [pressed, dragged] = drag({left + (right - left) * 0.25f, rows[id]},
                                       {left + (right - left) * 0.75f, rows[id]}, slider);
        std::vector<float> after = tunedFields(*game.player);
        int own = int(&slider - kSliders);
        for (size_t i = 0; i < after.size(); ++i)
            if (int(i) != own) EXPECT_EQ(after[i], before[i]) << "field " << i << " moved";
        EXPECT_NE(pressed, before[own]) << "the press sets the value under the pointer";
        if (slider.rightIsLarger)
            EXPECT_GT(dragged, pressed);
        else
            EXPECT_LT(dragged, pressed);
    }
}

TEST_F(PanelTest, HoveringWithoutPressingChangesNothing) {
    game.player->jumpStrength = 500.0f;  // outside its slider's range: kept as it is
    std::vector<float> before = tunedFields(*game.player);
    ImGuiWindow& window = panel();
    for (float y = window.Pos.y; y < window.Pos.y + window.Size.y; y += 7.0f)
        hoveredAt({window.Pos.x + window.Size.x / 3, y});
    EXPECT_EQ(tunedFields(*game.player), before);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) out.push_back(line);
    return out;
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
        std::vector<std::string> shown = lines(lastFrameText);
        ASSERT_EQ(shown.size(), 12u) << lastFrameText;
        EXPECT_EQ(shown[0], "quarrydelve");
        EXPECT_EQ(shown[1], "Very nice game info window hmhmhmh tetyeysyessss");
        const char* labels[] = {"Height",   "Height",       "MaxGrav",
                                "Grav",     "Leg boi",      "maxWalki",
                                "maxriunnkmmm", "walkaccilatraion oui", "walkdeaccilatraion oui"};
        const float values[] = {1500, 900, 2000, 1600, -800, 300, 450, 1600, 800};
        for (int i = 0; i < 9; ++i) {
            char expected[96];
            std::snprintf(expected, sizeof expected, "%.3f %s", values[i], labels[i]);
            EXPECT_EQ(shown[2 + i], expected);
        }
        EXPECT_EQ(shown[11], c.line);
    }
}

}  // namespace
