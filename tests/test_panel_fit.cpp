// The panel's fit to the picture on the panel library alone, without a window:
// the font and the style follow the picture's scale down to six tenths and no
// further, and a layout file's picture section is believed only for scales
// and places the game can have written.

#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "game/panelFit.h"

namespace {

const char* const kTitle = "quarrydelve";

class PanelFitTest : public ::testing::Test {
protected:
    PanelFit fit;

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
        ImGui::NewFrame();
        fit.placeNextWindow(ImVec2(60, 60), ImVec2(520, 0));
        ImGui::Begin(kTitle, nullptr, 0);
        fit.remember();
        ImGui::Text("a line of the panel");
        ImGui::End();
        ImGui::Render();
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
        fit = PanelFit();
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
        fit = PanelFit();
        fit.keepInLayoutFile(kTitle);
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

}  // namespace
