// The game's frame as the player sees it, in the game's own full-screen window:
// what scene assembly leaves behind, the frame clock, and a small scene drawn
// by Game::render and by the whole frame into a 1920 x 1080 target and read
// back, so that the draw order, both cameras and the model reset show.

#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <stb_image.h>

#include "game/frame.h"
#include "game/game.h"
#include "logic/resourceManager.h"
#include "support/assembled_game.h"
#include "support/gl_context.h"
#include "support/scratch.h"

namespace {

const int W = 1920, H = 1080;

// What Game::init left, taken before any test changes the scene.
struct Assembled {
    Player* player = nullptr;
    Enemy* enemy = nullptr;
    World* world = nullptr;
    std::vector<Cloud*> clouds;
    glm::vec2 playerPosition, playerSize, enemyPosition, enemySize;
    std::map<std::string, Shader> shaders;
    std::map<std::string, Texture> textures;
    GLint programInUse = 0;
};
Assembled assembled;

// One game for the whole program, assembled as the entry point assembles it.
Game& theGame() {
    static Game* game = [] {
        Game* made = newAssembledGame(W, H);
        if (!made->ok()) return made;
        assembled = {made->player,          made->enemy,           made->world,
                     made->background->clouds, made->player->Position, made->player->Size,
                     made->enemy->Position, made->enemy->Size,      ResourceManager::Shaders,
                     ResourceManager::Textures};
        glGetIntegerv(GL_CURRENT_PROGRAM, &assembled.programInUse);
        return made;
    }();
    if (!game->ok()) {
        ADD_FAILURE() << "no game window (is DISPLAY set?)";
        std::exit(1);  // the tests cannot run; exit still removes the scratch folder
    }
    return *game;
}

// The RGBA pixels of a texture, row by row as stored.
std::vector<unsigned char> texels(const Texture& texture, int& width, int& height) {
    texture.bind();
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<unsigned char> bytes(4 * width * height);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    return bytes;
}

// True when the texture holds exactly the picture of file, top row first.
::testing::AssertionResult holdsPicture(const Texture& texture, const std::string& file) {
    // The decoder's flip setting is shared with the game: read the file upright.
    stbi_set_flip_vertically_on_load(0);
    int fileWidth = 0, fileHeight = 0, channels = 0;
    unsigned char* picture = stbi_load(file.c_str(), &fileWidth, &fileHeight, &channels, 4);
    if (picture == nullptr) return ::testing::AssertionFailure() << "cannot read " << file;
    std::vector<unsigned char> expected(picture, picture + 4 * fileWidth * fileHeight);
    stbi_image_free(picture);
    int width = 0, height = 0;
    std::vector<unsigned char> held = texels(texture, width, height);
    if (width != fileWidth || height != fileHeight)
        return ::testing::AssertionFailure() << width << " x " << height << " texels, " << file
                                             << " is " << fileWidth << " x " << fileHeight;
    if (held != expected) return ::testing::AssertionFailure() << "texels differ from " << file;
    return ::testing::AssertionSuccess();
}

TEST(AssemblyTest, CharactersStartAtTheirPlaces) {
    theGame();
    EXPECT_EQ(assembled.playerPosition, glm::vec2(900, 1500));
    EXPECT_EQ(assembled.playerSize, glm::vec2(192, 192));
    EXPECT_EQ(assembled.enemyPosition, glm::vec2(100, 2100));
    EXPECT_EQ(assembled.enemySize, glm::vec2(96, 96));
    ASSERT_NE(assembled.world, nullptr);
    EXPECT_EQ(assembled.clouds.size(), 50u);
}

TEST(AssemblyTest, RegistryHoldsTheShaderInUseAndEachSheetUnderItsNameAndFile) {
    theGame();
    ASSERT_EQ(assembled.shaders.count("shader"), 1u);
    EXPECT_NE(assembled.shaders["shader"].ID, 0u);
    EXPECT_EQ(GLuint(assembled.programInUse), assembled.shaders["shader"].ID);

    struct SheetCase {
        const char* name;
        const char* file;
        GLuint ownersTexture;
    };
    const SheetCase sheets[] = {
        {"idle1", "../art/player/playerAnim.png", assembled.player->Sprite.ID},
        {"idleAnim", "art/hostiles/enemyAnim1.png", assembled.enemy->Sprite.ID},
        {"dirtSheet", "../art/terrain/dirt.png", assembled.world->Sprite.ID},
        // Every cloud loads the sheet again under one name: the last load stays.
        {"cloudSheet", "../art/background/CloudsBDayZorvellin.png",
         assembled.clouds.back()->Sprite.ID},
    };
    for (const SheetCase& sheet : sheets) {
        SCOPED_TRACE(sheet.name);
        ASSERT_EQ(assembled.textures.count(sheet.name), 1u);
        const Texture& registered = assembled.textures[sheet.name];
        EXPECT_EQ(registered.ID, sheet.ownersTexture);
        EXPECT_TRUE(holdsPicture(registered, sheet.file));
    }
    for (const Cloud* cloud : assembled.clouds)
        EXPECT_TRUE(holdsPicture(cloud->Sprite, "../art/background/CloudsBDayZorvellin.png"));
}

TEST(FrameTimeTest, ClockGapCappedAtATenthWithTheSurplusDropped) {
    theGame();  // GLFW's clock runs from here
    const double resume = glfwGetTime() + 10.0;
    struct Reading {
        double clock;
        float step;
    };
    const Reading readings[] = {
        {1.0, 0.1f},  // the first frame, after a start-up longer than the cap
        {1.0625, 0.0625f},
        {1.140625, 0.078125f},
        {1.234375, 0.09375f},
        {2.5, 0.1f},  // a stall
        {2.515625, 0.015625f},  // counted from the stalled reading: the surplus is gone
    };
    double oldTime = 0.0;
    for (const Reading& r : readings) {
        SCOPED_TRACE("clock at " + std::to_string(r.clock));
        glfwSetTime(r.clock);
        const float step = frameTime(oldTime);
        if (r.step == 0.1f)
            EXPECT_EQ(step, 0.1f);
        else
            EXPECT_NEAR(step, r.step, 1e-3);  // the clock runs on between set and read
        EXPECT_NEAR(oldTime, r.clock, 1e-3);
    }
    glfwSetTime(resume);  // the panel's own clock must not run backwards
}

const Rgba kClear{1, 2, 3, 255};
const Rgba kSky{89, 178, 255, 255};  // 0.35, 0.7, 1.0 in 8 bits
const Rgba kPlayer{220, 40, 40, 255}, kTerrain{40, 160, 40, 255};
const Rgba kFirstCloud{250, 250, 250, 255}, kSecondCloud{150, 150, 150, 255};
const Rgba kPanelCloud{200, 200, 90, 255};

Texture solid(Rgba colour) { return makeTexture(1, 1, &colour); }

// 93 columns by 79 rows, empty but for two blocks: row 77, column 92 and row 78,
// column 87, at world (2914.56, 2464) and (2756.16, 2496).
std::string twoBlockMap() {
    std::string map;
    for (int i = 0; i < 79; ++i) {
        for (int j = 0; j < 93; ++j)
            map += (i == 77 && j == 92) || (i == 78 && j == 87) ? "1 " : "0 ";
        map += "\n";
    }
    return map;
}

Cloud* solidCloud(glm::vec2 position, glm::vec2 size, Rgba colour) {
    testing::internal::CaptureStdout();
    Cloud* cloud = new Cloud(0.0f, position, size, 0);
    testing::internal::GetCapturedStdout();
    cloud->Sprite = solid(colour);
    return cloud;
}

// A small scene in flat colours. The player's centre is at (2960, 2540), so
// the main camera's offset is (2000, 1750) and the clouds' (400, 100); on
// screen the player covers (864, 694) to (1056, 886).
class SceneTest : public ::testing::Test {
protected:
    Game& game = theGame();
    OffscreenTarget target{W, H};

    void SetUp() override {
        game.player = new Player({2864, 2444}, {192, 192});
        game.player->Sprite = solid(kPlayer);
        game.player->spriteUVs = {0, 1, 1, 0};
        game.world = new World(scratchFile("two-blocks.txt", twoBlockMap()).c_str(), {32, 32});
        ASSERT_EQ(game.world->objects.size(), 2u);
        // The blocks share the scene's own load of the terrain sheet: repaint it.
        Rgba terrain = kTerrain;
        game.world->Sprite.generate(1, 1, terrain.data());
        game.background->clouds = {
            // On screen (700, 600) to (1000, 800), behind both blocks and the player.
            solidCloud({1100, 700}, {300, 200}, kFirstCloud),
            // (600, 500) to (800, 700), over the first cloud.
            solidCloud({1000, 600}, {200, 200}, kSecondCloud),
            // (0, 0) to (600, 120), under the panel's title bar.
            solidCloud({400, 100}, {600, 120}, kPanelCloud),
        };
        for (int i = 0; i < 3; ++i) game.renderImgui();  // the panel sizes itself first
        target.clear(kClear);
    }
};

struct Spot {
    const char* what;
    int x, y;
    Rgba colour;
};

void expectSpots(const OffscreenTarget& target, std::initializer_list<Spot> spots) {
    for (const Spot& s : spots)
        EXPECT_EQ(target.pixel(s.x, s.y), s.colour) << s.what << " at " << s.x << ", " << s.y;
}

TEST_F(SceneTest, RenderDrawsCloudsThenPlayerThenTerrainUnderTheirCameras) {
    game.render(0.1f);
    expectSpots(target, {
        {"second cloud alone", 650, 550, kSecondCloud},
        {"second cloud over the first", 750, 650, kSecondCloud},
        {"first cloud alone", 900, 650, kFirstCloud},
        {"second cloud's top-left corner", 603, 503, kSecondCloud},
        {"left of the second cloud", 597, 550, kClear},
        {"above the second cloud", 650, 497, kClear},
        {"player over the first cloud", 950, 720, kPlayer},
        {"player alone", 1000, 850, kPlayer},
        {"player's left edge", 866, 850, kPlayer},
        {"left of the player", 861, 850, kClear},
        {"player's right edge", 1054, 850, kPlayer},
        {"right of the player", 1059, 850, kClear},
        {"block over the player", 930, 730, kTerrain},
        {"block over the first cloud", 772, 762, kTerrain},
        {"block's left edge", 759, 762, kTerrain},
        {"left of the block", 753, 762, kFirstCloud},
        {"nothing", 1500, 300, kClear},
    });
}

TEST_F(SceneTest, FrameStepsThenClearsToTheSkyThenDrawsSceneAndPanel) {
    // Falling at 1200 px/s, one step of 1/120 s moves the player 10.1 px down,
    // so the camera shows the terrain 10.1 px higher than before the step.
    game.player->vSpeed = 1200;
    runFrame(game, 1.0f / 120);
    EXPECT_NEAR(game.player->Position.y, 2444 + (1200 + 1600.0f / 120) / 120, 1e-3);
    expectSpots(target, {
        {"sky", 1500, 300, kSky},
        {"second cloud", 650, 550, kSecondCloud},
        {"first cloud", 900, 650, kFirstCloud},
        {"player", 1000, 850, kPlayer},
        {"block, raised by the step", 930, 708, kTerrain},
        {"player, where the block was before the step", 930, 741, kPlayer},
        {"other block", 772, 752, kTerrain},
    });
    ImGuiWindow* panel = ImGui::FindWindowByName("quarrydelve");
    ASSERT_NE(panel, nullptr);
    const int x = int(panel->Pos.x + panel->Size.x / 2), y = int(panel->Pos.y + 4);
    ASSERT_LT(y, 120) << "the panel's title bar is not over the cloud put under it";
    const Rgba title = target.pixel(x, y);
    EXPECT_TRUE(title == (Rgba{41, 74, 122, 255}) || title == (Rgba{10, 10, 10, 255}))
        << "the panel's title bar is covered";
}

}  // namespace
