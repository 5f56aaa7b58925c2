// The jump preview in the game's own frame, drawn into a 1920 x 1080 target
// and read back: hidden, the frame is the one without it; shown, the line
// lies on the traced feet, sharp, and the figures' panel sits beside the
// tuning panel; with or without the scene handed over before it, the same.

#include <cstdlib>
#include <functional>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "game/game.h"
#include "game/simulation.h"
#include "support/assembled_game.h"
#include "support/gl_context.h"

namespace {

const int W = 1920, H = 1080;

// One game for the whole program, assembled as the entry point assembles it,
// its explorer come to rest on the start plateau.
Game& theGame() {
    static Game* game = [] {
        Game* made = newAssembledGame(W, H);
        if (!made->ok()) return made;
        for (int k = 0; k < 2000 && made->player->onGround == 0; ++k)
            simulateFrame(KeyState{}, 1.0f / 120, made->player, made->enemy, *made->world);
        return made;
    }();
    if (!game->ok()) {
        ADD_FAILURE() << "no game window (is DISPLAY set?)";
        std::exit(1);
    }
    return *game;
}

Rgba colourOf(const unsigned char rgb[3]) { return {rgb[0], rgb[1], rgb[2], 255}; }

class PreviewDrawingTest : public ::testing::Test {
protected:
    Game& game = theGame();
    OffscreenTarget target{W, H};
    std::vector<glm::vec2> cloudPlaces;

    void SetUp() override {
        ASSERT_NE(game.player->onGround, 0);
        ASSERT_FALSE(game.jumpPreview.isShown());
        for (const Cloud* cloud : game.background->clouds) cloudPlaces.push_back(cloud->pos);
    }
    void TearDown() override {
        if (game.jumpPreview.isShown()) game.jumpPreview.toggle();
    }
    // The scene of a frame with the clouds where they were, so frames compare.
    std::vector<unsigned char> scene(float dt = 1.0f / 60,
                                     const std::function<void()>& over = [] {}) {
        for (std::size_t i = 0; i < cloudPlaces.size(); ++i)
            game.background->clouds[i]->pos = cloudPlaces[i];
        target.clear({0, 0, 0, 255});
        game.render(dt);
        over();  // with the frame's camera in place
        return readFramebuffer(W, H);
    }
    // Where world point p is drawn under the main camera.
    glm::ivec2 onScreen(glm::vec2 p) const {
        const glm::vec2 camera =
            mainCameraOffset(game.player->Position, game.player->Size, float(W), float(H));
        return glm::ivec2(glm::floor(glm::floor(p + 0.5f) - camera));
    }
};

TEST_F(PreviewDrawingTest, HiddenTheFrameIsTheOneWithoutThePreview) {
    const std::vector<unsigned char> without = scene();
    game.jumpPreview.toggle();
    const std::vector<unsigned char> shown = scene();
    game.jumpPreview.toggle();
    const std::vector<unsigned char> hiddenAgain = scene();
    EXPECT_EQ(differingPixels(without, hiddenAgain), 0);
    EXPECT_GT(differingPixels(without, shown), 1000);
}

TEST_F(PreviewDrawingTest, HandingTheSceneOverEarlyChangesNoPixel) {
    const bool own = game.handOverScene;
    for (bool shown : {false, true}) {
        if (shown) game.jumpPreview.toggle();
        game.handOverScene = false;
        const std::vector<unsigned char> plain = scene();
        game.handOverScene = true;
        const std::vector<unsigned char> handedOver = scene();
        EXPECT_EQ(differingPixels(plain, handedOver), 0) << (shown ? "shown" : "hidden");
    }
    game.handOverScene = own;
}

TEST_F(PreviewDrawingTest, TheLineLiesOnTheTracedFeetWithASharpDarkEdge) {
    game.jumpPreview.toggle();
    scene();
    const Rgba line = colourOf(JumpPreview::lineColour), edge = colourOf(JumpPreview::edgeColour);
    const glm::vec2 feet(game.player->Size.x / 2, game.player->Size.y);
    for (const JumpTrace* path : {&game.jumpPreview.standing(), &game.jumpPreview.running()}) {
        ASSERT_GT(path->positions.size(), 20u);
        for (std::size_t i = 0; i < path->positions.size(); i += 7) {
            const glm::ivec2 at = onScreen(path->positions[i] + feet);
            EXPECT_EQ(target.pixel(at.x, at.y), line) << "step " << i << " at " << at.x << ", " << at.y;
        }
    }
    // Across the standing jump's upright line, halfway up: two line pixels
    // between two edge pixels on each side, and no mixed colour beside them.
    const JumpTrace& standing = game.jumpPreview.standing();
    const glm::ivec2 mid = onScreen(standing.positions[standing.positions.size() / 4] + feet);
    const Rgba expected[] = {edge, edge, line, line, edge, edge};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(target.pixel(mid.x - 3 + k, mid.y), expected[k]) << "pixel " << k;
    for (int x : {mid.x - 4, mid.x + 3}) {
        const Rgba beside = target.pixel(x, mid.y);
        EXPECT_FALSE(beside == edge || beside == line) << "the edge is wider at " << x;
    }
}

TEST_F(PreviewDrawingTest, AfterOtherStepsTheDrawingIsTheOneOfThoseSteps) {
    game.jumpPreview.toggle();
    const std::vector<unsigned char> first = scene(1.0f / 60);
    for (float dt : {1.0f / 144, 1.0f / 60 + 0.0004f, 1.0f / 30}) {
        SCOPED_TRACE(dt);
        const std::vector<unsigned char> followed = scene(dt);
        // A preview that never drew another step, over the frame without one.
        JumpPreview fresh;
        game.jumpPreview.toggle();
        const std::vector<unsigned char> alone = scene(dt, [&] {
            fresh.follow(*game.player, *game.enemy, *game.world, dt);
            fresh.draw();
        });
        game.jumpPreview.toggle();
        EXPECT_EQ(differingPixels(followed, alone), 0);
        if (dt == 1.0f / 144) EXPECT_GT(differingPixels(first, followed), 0) << "no other drawing";
    }
}

TEST_F(PreviewDrawingTest, TheLineIsUnbrokenWholeSquaresOnAGridThroughTheFeet) {
    game.jumpPreview.toggle();
    const std::vector<unsigned char> pixels = scene();
    const Rgba line = colourOf(JumpPreview::lineColour);
    const auto isLine = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= W || y >= H) return false;
        const unsigned char* p = &pixels[(std::size_t(H - 1 - y) * W + std::size_t(x)) * 4];
        return Rgba{p[0], p[1], p[2], p[3]} == line;
    };
    const glm::vec2 feet(game.player->Size.x / 2, game.player->Size.y);
    const glm::ivec2 start = onScreen(game.player->Position + feet);
    // Squares of two pixels whose bottom-right corner pixel is start's on both axes' parity.
    const auto squareOf = [&](int v, int anchor) { return v - ((v - anchor + 1) % 2 + 2) % 2; };
    long linePixels = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (!isLine(x, y)) continue;
            ++linePixels;
            const int sx = squareOf(x, start.x), sy = squareOf(y, start.y);
            ASSERT_TRUE(isLine(sx, sy) && isLine(sx + 1, sy) && isLine(sx, sy + 1) && isLine(sx + 1, sy + 1))
                << "a part square at " << x << ", " << y;
        }
    // Every line pixel, both landing marks too, reached from the feet through line pixels.
    std::vector<char> seen(std::size_t(W) * H, 0);
    std::vector<glm::ivec2> todo{start};
    long reached = 0;
    ASSERT_TRUE(isLine(start.x, start.y));
    seen[std::size_t(start.y) * W + start.x] = 1;
    while (!todo.empty()) {
        const glm::ivec2 at = todo.back();
        todo.pop_back();
        ++reached;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const glm::ivec2 next = at + glm::ivec2(dx, dy);
                if (!isLine(next.x, next.y) || seen[std::size_t(next.y) * W + next.x]) continue;
                seen[std::size_t(next.y) * W + next.x] = 1;
                todo.push_back(next);
            }
    }
    EXPECT_GT(linePixels, 1000);
    EXPECT_EQ(reached, linePixels) << "the line breaks";
}

TEST_F(PreviewDrawingTest, FiguresPanelSitsBesideTheTuningPanelOnlyWhileShown) {
    auto active = [](const char* title) {
        const ImGuiWindow* window = ImGui::FindWindowByName(title);
        return window != nullptr && window->Active;
    };
    for (int i = 0; i < 3; ++i) game.renderImgui();
    EXPECT_FALSE(active("jump"));
    game.jumpPreview.toggle();
    scene();
    for (int i = 0; i < 3; ++i) game.renderImgui();
    ASSERT_TRUE(active("jump"));
    const ImGuiWindow* panel = ImGui::FindWindowByName("quarrydelve");
    const ImGuiWindow* figures = ImGui::FindWindowByName("jump");
    EXPECT_FLOAT_EQ(figures->Pos.x, panel->Pos.x + panel->Size.x + ImGui::GetStyle().ItemSpacing.x);
    EXPECT_FLOAT_EQ(figures->Pos.y, panel->Pos.y);
    game.jumpPreview.toggle();
    for (int i = 0; i < 3; ++i) game.renderImgui();
    EXPECT_FALSE(active("jump"));
}

}  // namespace
