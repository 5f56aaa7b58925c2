// The panel's fit to the picture on the panel library alone, without a window:
// the font and the style follow the picture's scale down to six tenths and no
// further, a layout file's picture section is believed only for scales and
// places the game can have written, and the panel's title bar stays within
// the framebuffer at every size, for every saved layout, through a shrink to
// a single pixel and back, and while it is dragged.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "game/panelFit.h"
#include "game/screen.h"
#include "support/title_bar.h"

namespace {

const char* const kTitle = "quarrydelve";

class PanelFitTest : public ::testing::Test {
protected:
    PanelFit fit{kTitle};
    // The pointer as the next frames see it.
    ImVec2 mouse{-FLT_MAX, -FLT_MAX};
    bool pressed = false;

    void SetUp() override {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(3840, 2160);
        io.DeltaTime = 1.0f / 60;
    }
    void TearDown() override { ImGui::DestroyContext(); }

    // One frame of a panel as the game draws it, on a picture at origin and scale.
    void frame(ImVec2 origin, float scale) {
        fit.fit(origin, scale);
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        ImGui::GetIO().MousePos = mouse;
        ImGui::GetIO().MouseDown[0] = pressed;
        ImGui::NewFrame();
        fit.placeNextWindow(ImVec2(60, 60), ImVec2(520, 0));
        ImGui::Begin(kTitle, nullptr, 0);
        fit.remember();
        ImGui::Text("a line of the panel");
        ImGui::End();
        ImGui::Render();
    }

    // Frames as the game draws them on a framebuffer of width x height, its
    // picture fitted as the screen fits it.
    void framesOn(int width, int height, int count = 3) {
        ImGui::GetIO().DisplaySize = ImVec2(float(width), float(height));
        const Letterbox picture = fitPicture(width, height, 1920, 1080);
        const float scale = std::min(picture.width / 1920.0f, picture.height / 1080.0f);
        for (int i = 0; i < count; ++i) frame(ImVec2(float(picture.x), float(picture.y)), scale);
    }

    static const ImGuiWindow& panel() { return *ImGui::FindWindowByName(kTitle); }
};

TEST_F(PanelFitTest, FontAndStyleFollowThePictureDownToSixTenths) {
    const struct {
        float picture, panel;
    } cases[] = {{0.1f, 0.6f}, {0.3f, 0.6f}, {0.52f, 0.6f}, {0.6f, 0.6f},
                 {0.75f, 0.75f}, {1.0f, 1.0f}, {2.0f, 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE("picture at " + std::to_string(c.picture));
        TearDown();
        SetUp();
        fit = PanelFit(kTitle);
        frame(ImVec2(10, 20), c.picture);
        frame(ImVec2(10, 20), c.picture);
        EXPECT_FLOAT_EQ(ImGui::GetIO().Fonts->Fonts[0]->FontSize, 13 * c.panel);
        EXPECT_FLOAT_EQ(ImGui::GetStyle().WindowPadding.x, 8 * c.panel);
        EXPECT_FLOAT_EQ(ImGui::GetStyle().ScrollbarSize, std::floor(14 * c.panel));
        EXPECT_FLOAT_EQ(panel().Pos.x, 10 + 60 * c.panel);
        EXPECT_FLOAT_EQ(panel().Pos.y, 20 + 60 * c.panel);
        EXPECT_FLOAT_EQ(panel().SizeFull.x, 520 * c.panel);
    }
}

TEST_F(PanelFitTest, SavedScalesAndPlacesTheGameCannotHaveWrittenAreIgnored) {
    const struct {
        const char* picture;  // the layout file's picture section
        float x, y, width;    // the panel shown on a picture at scale 1, origin 0
    } cases[] = {
        {"Scale=0.666667\nOrigin=0.0,0.0\n", 150, 300, 780},  // from a 1280 x 720 window
        {"Scale=2.000000\nOrigin=100.0,40.0\n", 0, 80, 260},   // from a 3840 x 2160 screen
        {"Scale=0.600000\nOrigin=0.0,0.0\n", 166.7f, 333.3f, 866.7f},  // the floor itself
        {"Scale=16.000000\nOrigin=0.0,0.0\n", 6.25f, 12.5f, 32.5f},     // the largest believed
        // Taken as saved at 1920 x 1080, as a file without the section is.
        {"Scale=0.00001\nOrigin=0.0,0.0\n", 100, 200, 520},
        {"Scale=0.599\nOrigin=0.0,0.0\n", 100, 200, 520},
        {"Scale=0\nOrigin=0.0,0.0\n", 100, 200, 520},
        {"Scale=-1\nOrigin=0.0,0.0\n", 100, 200, 520},
        {"Scale=16.5\nOrigin=0.0,0.0\n", 100, 200, 520},
        {"Scale=1e30\nOrigin=0.0,0.0\n", 100, 200, 520},
        {"Scale=inf\nOrigin=0.0,0.0\n", 100, 200, 520},
        {"Scale=nan\nOrigin=0.0,0.0\n", 100, 200, 520},
        {"Scale=1.000000\nOrigin=nan,0.0\n", 100, 200, 520},
        {"Scale=1.000000\nOrigin=0.0,inf\n", 100, 200, 520},
        {"Scale=1.000000\nOrigin=-inf,0.0\n", 100, 200, 520},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        TearDown();
        SetUp();
        fit = PanelFit(kTitle);
        fit.keepInLayoutFile();
        const std::string saved = std::string("[Window][quarrydelve]\nPos=100,200\nSize=520,272\n"
                                              "Collapsed=0\n\n[quarrydelvePicture][Picture]\n") +
                                  c.picture;
        ImGui::LoadIniSettingsFromMemory(saved.c_str());
        for (int i = 0; i < 3; ++i) frame(ImVec2(0, 0), 1.0f);
        // The library puts windows on whole pixels.
        EXPECT_NEAR(panel().Pos.x, c.x, 1.0f);
        EXPECT_NEAR(panel().Pos.y, c.y, 1.0f);
        EXPECT_NEAR(panel().SizeFull.x, c.width, 1.0f);
        const std::string written = ImGui::SaveIniSettingsToMemory();
        EXPECT_NE(written.find("[quarrydelvePicture][Picture]\nScale=1.000000\nOrigin=0.0,0.0\n"),
                  std::string::npos)
            << written;
    }
}

TEST_F(PanelFitTest, TheTitleBarLiesWithinTheFramebufferAtEverySizeForEverySavedLayout) {
    const std::pair<int, int> framebuffers[] = {{1920, 1080}, {3840, 2160}, {1366, 768},
                                                {1280, 1024}, {640, 360},   {300, 200},
                                                {100, 50},    {20, 10},     {1, 1},
                                                {3, 1000},    {1000, 3}};
    const struct {
        const char* name;
        const char* saved;  // the layout file's text; null for none
    } layouts[] = {
        {"none", nullptr},
        {"an ordinary one", "[Window][quarrydelve]\nPos=100,200\nSize=520,272\nCollapsed=0\n"},
        {"left by a shrink to one pixel",
         "[Window][quarrydelve]\nPos=-11,-8\nSize=312,163\nCollapsed=0\n\n"
         "[quarrydelvePicture][Picture]\nScale=0.600000\nOrigin=0.0,0.0\n"},
        {"above and left of the screen", "[Window][quarrydelve]\nPos=-5000,-3000\nSize=520,272\n"},
        {"below and right of it", "[Window][quarrydelve]\nPos=5000,3000\nSize=520,272\n"},
        {"its title bar just past the bottom", "[Window][quarrydelve]\nPos=1000,1070\nSize=520,272\n"},
        {"wider than the screen", "[Window][quarrydelve]\nPos=-100,100\nSize=2500,272\n"},
        {"collapsed above the screen",
         "[Window][quarrydelve]\nPos=100,-40\nSize=520,272\nCollapsed=1\n"},
    };
    for (const auto& layout : layouts)
        for (const auto& size : framebuffers) {
            SCOPED_TRACE(std::string(layout.name) + " at " + std::to_string(size.first) + " x " +
                         std::to_string(size.second));
            TearDown();
            SetUp();
            fit = PanelFit(kTitle);
            fit.keepInLayoutFile();
            if (layout.saved != nullptr) ImGui::LoadIniSettingsFromMemory(layout.saved);
            framesOn(size.first, size.second);
            EXPECT_TRUE(titleBarWithin(panel(), float(size.first), float(size.second)));
        }
}

TEST_F(PanelFitTest, AShrinkToOnePixelAndBackLeavesThePanelWhereItWas) {
    fit.keepInLayoutFile();
    framesOn(1920, 1080);
    ASSERT_EQ(panel().Pos.x, 60);
    ASSERT_EQ(panel().Pos.y, 60);
    framesOn(1, 1);
    EXPECT_TRUE(titleBarWithin(panel(), 1, 1));
    const std::string written = ImGui::SaveIniSettingsToMemory();
    EXPECT_NE(written.find("[Window][quarrydelve]\nPos=0,0\n"), std::string::npos) << written;
    framesOn(1920, 1080);
    EXPECT_EQ(panel().Pos.x, 60);
    EXPECT_EQ(panel().Pos.y, 60);
}

TEST_F(PanelFitTest, ADraggedPanelFollowsThePointerAndStopsAtTheFramebuffersEdges) {
    framesOn(1920, 1080);
    // Grabbed by its title bar, 20 pixels in.
    mouse = ImVec2(80, 64);
    framesOn(1920, 1080, 1);
    pressed = true;
    framesOn(1920, 1080, 1);
    const struct {
        const char* name;
        ImVec2 pointer, panel;
    } drags[] = {
        {"within the framebuffer", {500, 400}, {480, 396}},
        {"above it", {500, -300}, {480, 0}},
        {"left of it", {-400, 400}, {0, 396}},
        {"past its bottom-right", {5000, 5000}, {1920 - 520, 1080 - panel().TitleBarHeight()}},
        {"back within", {300, 300}, {280, 296}},
    };
    for (const auto& drag : drags) {
        SCOPED_TRACE(drag.name);
        mouse = drag.pointer;
        framesOn(1920, 1080, 2);
        EXPECT_NEAR(panel().Pos.x, drag.panel.x, 1.0f);
        EXPECT_NEAR(panel().Pos.y, drag.panel.y, 1.0f);
    }
    pressed = false;
    framesOn(1920, 1080);
    EXPECT_NEAR(panel().Pos.x, 280, 1.0f) << "the panel did not stay where it was let go";
    EXPECT_NEAR(panel().Pos.y, 296, 1.0f);
    // Let go while held at the right edge: that is its place, on a wider
    // screen too, where the picture, centred, takes it along.
    mouse = ImVec2(300, 300);
    framesOn(1920, 1080, 1);
    pressed = true;
    framesOn(1920, 1080, 1);
    mouse = ImVec2(5000, 300);
    framesOn(1920, 1080, 2);
    pressed = false;
    framesOn(1920, 1080);
    ASSERT_NEAR(panel().Pos.x, 1920 - 520, 1.0f);
    framesOn(2560, 1080);
    EXPECT_NEAR(panel().Pos.x, 320 + 1920 - 520, 1.0f);
    EXPECT_NEAR(panel().Pos.y, 296, 1.0f);
}

}  // namespace
