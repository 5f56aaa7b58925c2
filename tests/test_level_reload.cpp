// The running game following its level file, through the game's own Game:
// the watcher reports finished saves only (never a file still being written),
// a reload keeps the explorer and its values and lifts it out of a block that
// buries it, a save that does not read as a level is refused in one line and
// the running level stays, and two hundred reloads leave as many GL objects
// and as much memory as the first. Run from a build folder one level below
// the repository root, under an X display.

#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/frame.h"
#include "game/game.h"
#include "game/levelReload.h"
#include "game/levelWatcher.h"
#include "logic/areaTextures.h"
#include "support/assembled_game.h"
#include "support/characters.h"
#include "support/scratch.h"
#include "terrainMap.h"

namespace {

// One game for the whole program, assembled as the entry point assembles it.
Game& theGame() {
    static Game* game = newAssembledGame(1920, 1080);
    if (!game->ok()) {
        ADD_FAILURE() << "no game window (is DISPLAY set?)";
        std::exit(1);  // the tests cannot run; exit still removes the scratch folder
    }
    return *game;
}

// Writes text over the file at path in place, as an editor saves.
void save(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A level of rows x columns empty cells but for the given (row, column) blocks, of type 1.
std::string levelWith(int rows, int columns, const std::vector<std::pair<int, int>>& blocks) {
    std::vector<std::string> cells(std::size_t(rows * columns), "0");
    for (const auto& [r, c] : blocks) cells[std::size_t(r * columns + c)] = "1";
    std::string text;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) text += (c ? " " : "") + cells[std::size_t(r * columns + c)];
        text += "\n";
    }
    return text;
}

std::string shippedLevel() {
    std::ifstream in(kLevelFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Places a character and sets its box as its update does (inset 50 px but at the bottom).
template <class Character>
void place(Character& c, c2AABB& body, glm::vec2 at) {
    c.Position = at;
    body.min = {at.x + 50, at.y + 50};
    body.max = {at.x - 50 + c.Size.x, at.y + c.Size.y};
}

class LevelReloadTest : public ::testing::Test {
protected:
    Game& game = theGame();
    const std::string path = scratchFile("terrain.txt", "");

    // Reloads path, returning what the game printed meanwhile.
    std::string reload(bool& replaced) {
        testing::internal::CaptureStdout();
        replaced = reloadLevel(game, path.c_str());
        return testing::internal::GetCapturedStdout();
    }
    void reloadOrFail(const std::string& text) {
        save(path, text);
        bool replaced = false;
        EXPECT_EQ(reload(replaced), "");
        ASSERT_TRUE(replaced);
    }
};

TEST_F(LevelReloadTest, TheWatcherReportsFinishedSavesOfTheLevelOnly) {
    LevelWatcher watcher(path);
    ASSERT_TRUE(watcher.watching());
    EXPECT_FALSE(watcher.saved()) << "nothing saved yet";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "1 1 1\n";
        out.flush();
        EXPECT_FALSE(watcher.saved()) << "the file is still being written";
        out << "1 1 1\n";
    }
    EXPECT_TRUE(watcher.saved()) << "closed after writing";
    EXPECT_FALSE(watcher.saved()) << "each save is reported once";
    scratchFile("other.txt", "1\n");
    EXPECT_FALSE(watcher.saved()) << "another file of the folder saved";
    const std::string replacement = scratchFile(".terrain-new", "1 1\n");
    EXPECT_FALSE(watcher.saved()) << "the replacement written beside it";
    std::filesystem::rename(replacement, path);
    EXPECT_TRUE(watcher.saved()) << "renamed over the level";
    std::filesystem::rename(path, scratchFile("moved-away.txt", ""));
    EXPECT_FALSE(watcher.saved()) << "the level renamed away is no save";

    LevelWatcher nowhere(missingFile("terrain.txt"));
    EXPECT_FALSE(nowhere.watching());
    EXPECT_FALSE(nowhere.saved());
}

TEST_F(LevelReloadTest, AHalfWrittenSaveNeverReachesTheGame) {
    const std::string whole = levelWith(40, 60, {{2, 1}, {3, 1}, {20, 10}, {30, 50}, {39, 5}});
    reloadOrFail(levelWith(40, 60, {{39, 0}}));
    const World* before = game.world;
    LevelWatcher watcher(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << whole.substr(0, whole.size() / 2);  // a level of its own: two blocks in rows 0 to 19
    out.flush();
    EXPECT_FALSE(followLevel(game, watcher));
    EXPECT_EQ(game.world, before) << "the half-written save was read";
    out << whole.substr(whole.size() / 2);
    out.close();
    EXPECT_TRUE(followLevel(game, watcher));
    EXPECT_EQ(game.world->objects.size(), 5u) << "the whole save, once closed";
    EXPECT_FALSE(followLevel(game, watcher)) << "nothing new";
}

TEST_F(LevelReloadTest, TheExplorerKeepsItsPlaceSpeedsAndTunedValues) {
    reloadOrFail(levelWith(60, 80, {{55, 20}}));
    Player& player = *game.player;
    place(player, player.playerBody, {700.5f, 612.25f});
    player.hSpeed = 123.5f, player.vSpeed = -321.0f, player.onGround = 0;
    player.gravity = 900, player.maxGravity = 1234, player.jumpStrength = -1500;
    player.maxWalkingSpeed = 512, player.maxRunningSpeed = 777, player.hAcceleration = 4321;
    player.hDeacceleration = 99, player.direction = -1, player.state = Player::JUMP;
    const Player before = player;
    const Enemy enemyBefore = *game.enemy;
    Player* const same = game.player;
    Background* const sky = game.background;
    // The box spans x 750.5 to 842.5, y 662.25 to 804.25. Column 27 starts
    // at x 855.36, right of it; row 26, column 24 lies under it: neither covers it.
    reloadOrFail(levelWith(60, 80, {{20, 27}, {26, 24}, {55, 20}}));
    EXPECT_EQ(game.world->objects.size(), 3u);
    EXPECT_EQ(game.player, same);
    EXPECT_EQ(game.background, sky);
    EXPECT_EQ(differingFields(before, player), "");
    EXPECT_EQ(differingFields(enemyBefore, *game.enemy), "");
}

TEST_F(LevelReloadTest, ABuriedExplorerIsLiftedToTheNearestFreePlaceAbove) {
    // The explorer at (900, 1000): its box spans x 950 to 1042, y 1050 to
    // 1192. Column 30 spans x 950.4 to 982.4, column 32 x 1013.76 to
    // 1045.76, column 33 starts at 1045.44; row r spans y 32 r to 32 r + 32.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> blocks;
        float from, to;  // the explorer's Position.y before and after
    };
    const Case cases[] = {
        {"a block through the box: onto its top", {{35, 30}}, 1000, 1120 - 192},
        {"a block under one corner: onto its top", {{36, 32}}, 1000, 1152 - 192},
        {"gaps too low for the box: above the highest block",
         {{36, 30}, {33, 30}, {30, 30}}, 1000, 960 - 192},
        {"a gap tall enough: into the gap", {{36, 30}, {28, 30}}, 1000, 1152 - 192},
        {"standing on a block: stays", {{38, 30}}, 1216 - 192, 1216 - 192},
        {"a block beside the box: stays", {{35, 33}}, 1000, 1000},
    };
    Player& player = *game.player;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<int, int>> blocks = c.blocks;
        blocks.push_back({49, 0});
        place(player, player.playerBody, {900, c.from});
        reloadOrFail(levelWith(50, 60, blocks));
        EXPECT_EQ(player.Position.y, c.to);
        EXPECT_EQ(player.Position.x, 900);
        EXPECT_EQ(player.playerBody.max.y, player.Position.y + 192) << "the box moved with it";
        EXPECT_EQ(player.playerBody.min.y, player.Position.y + 50);
        EXPECT_EQ(game.world->riseToClear(player.playerBody), 0.0f);
    }
    // The enemy too: its 96-wide box has crossed corners (x 950 to 946), so
    // it spans x 946 to 950, which column 29 (918.72 to 950.72) meets.
    Enemy& enemy = *game.enemy;
    place(enemy, enemy.EnemyBody, {900, 1000});
    reloadOrFail(levelWith(50, 60, {{33, 29}, {49, 0}}));
    EXPECT_EQ(enemy.Position.y, 1056 - 96);
}

TEST_F(LevelReloadTest, ASaveThatDoesNotReadIsRefusedInOneLineAndTheLevelStays) {
    const std::string folder = scratchFile("folder", "");
    std::filesystem::remove(folder);
    std::filesystem::create_directory(folder);
    std::string wide;
    for (std::size_t c = 0; c <= kMapMostColumns; ++c) wide += "1 ";
    // A block, then blanks past the most a level file may take.
    const std::string oversized = "1" + std::string(kLevelMostBytes, ' ');
    struct Case {
        const char* name;
        std::string path;  // saved with text unless it is a folder or missing
        std::string text;
        std::string line;
    };
    const Case cases[] = {
        {"missing", missingFile("terrain.txt"), "", ": cannot be read; the running level stays"},
        {"a folder", folder, "", ": cannot be read; the running level stays"},
        {"empty", path, "", ": is empty; the running level stays"},
        {"no block", path, "0 0 0\n0 0 0\n", ": holds no block; the running level stays"},
        {"no number first", path, "x 1 1\n1 1 1\n", ": holds no block; the running level stays"},
        {"too large", path, oversized,
         ": is larger than the 16 MiB a level file may take; the running level stays"},
        {"too wide", path, "1\n" + wide,
         ": a row of more than the 32768 columns a level may have; the running level stays"},
    };
    reloadOrFail(levelWith(10, 10, {{9, 0}, {9, 1}}));
    const World* running = game.world;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.path == path) save(path, c.text);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(reloadLevel(game, c.path.c_str()));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.path + c.line + "\n");
        EXPECT_EQ(game.world, running);
        EXPECT_EQ(game.world->objects.size(), 2u);
    }
    // Nothing is lost: the next good save is the level.
    reloadOrFail(levelWith(10, 10, {{9, 0}, {9, 1}, {9, 2}}));
    EXPECT_EQ(game.world->objects.size(), 3u);
}

// The GL objects alive among the first names of each kind.
struct LiveNames {
    int buffers = 0, textures = 0, arrays = 0;
    bool operator==(const LiveNames& o) const {
        return buffers == o.buffers && textures == o.textures && arrays == o.arrays;
    }
};
void PrintTo(const LiveNames& n, std::ostream* os) {
    *os << n.buffers << " buffers, " << n.textures << " textures, " << n.arrays << " vertex arrays";
}
LiveNames liveNames() {
    LiveNames live;
    for (GLuint name = 1; name < (1u << 16); ++name) {
        live.buffers += glIsBuffer(name) == GL_TRUE;
        live.textures += glIsTexture(name) == GL_TRUE;
        live.arrays += glIsVertexArray(name) == GL_TRUE;
    }
    return live;
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count; GCC ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// Bytes the allocator has handed out and not had back: the sanitizer's own
// allocator stands in for malloc's under AddressSanitizer.
std::size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

TEST_F(LevelReloadTest, TwoHundredReloadsLeakNoGLObjectAndNoMemory) {
    // The shipped level and the same with a block more, each drawn after it
    // is in place, plainly and (making the textures' mixing copies) by area,
    // in frames of no time, so every view is the same and meets the same chunks.
    const std::string shipped = shippedLevel();
    std::string changed = shipped;
    changed.replace(changed.find(" 0 "), 3, " 1 ");
    place(*game.player, game.player->playerBody, {900, 1500});
    game.player->hSpeed = game.player->vSpeed = 0;
    AreaTextures copies;
    const auto reloadAndDraw = [&](const std::string& text) {
        reloadOrFail(text);
        runFrame(game, 0.0f);
        AreaTextures::mixing = &copies;
        game.render(0.0f);
        AreaTextures::mixing = nullptr;
    };
    // One flush a frame: llvmpipe keeps more scenes the more a frame is split
    // and the busier the machine, memory that is the renderer's, not the level's.
    const bool handsOver = game.handOverScene;
    game.handOverScene = false;
    reloadAndDraw(shipped);
    reloadAndDraw(changed);
    glFinish();
    const LiveNames first = liveNames();
    const std::size_t firstHeap = heapInUse();
    for (int i = 0; i < 200; ++i) reloadAndDraw(i % 2 ? changed : shipped);
    glFinish();
    EXPECT_EQ(liveNames(), first);
    // A world of the shipped level holds megabytes: a leaked one could not hide.
    EXPECT_LE(heapInUse(), firstHeap + (256u << 10)) << "first " << firstHeap;
    EXPECT_GT(first.textures, 0);
    game.handOverScene = handsOver;
}

TEST_F(LevelReloadTest, ADrawnBlockFreesItsOwnGLObjects) {
    Object* block = new Object(game.world->Sprite, {0, 0}, {32, 32}, 1);
    block->drawObject(*game.renderer);
    const GLuint vao = block->quadVAO, vbo = block->VBO, ebo = block->EBO;
    ASSERT_TRUE(glIsVertexArray(vao) && glIsBuffer(vbo) && glIsBuffer(ebo));
    delete block;
    EXPECT_FALSE(glIsVertexArray(vao));
    EXPECT_FALSE(glIsBuffer(vbo));
    EXPECT_FALSE(glIsBuffer(ebo));
}

}  // namespace
