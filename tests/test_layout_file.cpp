// The panel's layout file as the game keeps it, on the panel library alone:
// read once before the first frame whatever is there (nothing, an empty or
// cut file, a folder in its place), written at the library's saving interval
// after a drag and not before, written at shutdown only once it was read, and
// replaced whole or not at all: a failed write (a folder in the way, a missing
// folder, a full disk) leaves the old file as it was, says so in one line and
// leaves no scratch file; a replacement keeps the old file's permissions.

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "game/layoutFile.h"
#include "game/wholeFile.h"
#include "support/scratch.h"

namespace fs = std::filesystem;

namespace {

const char* const kTitle = "quarrydelve";
const std::string kSaved = "[Window][quarrydelve]\nPos=300,200\nSize=520,300\nCollapsed=0\n\n";

std::string contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The names in the folder of path other than the file itself: scratch files left behind.
std::vector<std::string> leftBeside(const std::string& path) {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        if (entry.path().filename() != fs::path(path).filename())
            others.push_back(entry.path().filename().string());
    return others;
}

// A fresh folder of its own holding only the layout file's place.
std::string layoutPathIn(const std::string& folder) {
    const std::string dir = scratchFile(folder, "");
    fs::remove(dir);
    fs::create_directories(dir);
    return dir + "/imgui.ini";
}

class LayoutFileTest : public ::testing::Test {
protected:
    std::string path = layoutPathIn(
        std::string("layout-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    LayoutFile layout{path};
    ImVec2 mouse{-FLT_MAX, -FLT_MAX};
    bool pressed = false;

    void SetUp() override {
        ImGui::CreateContext();
        LayoutFile::takeOverFromLibrary();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1920, 1080);
        io.DeltaTime = 1.0f / 60;
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
    void TearDown() override { ImGui::DestroyContext(); }

    // One frame with the panel, as the game builds it around the library.
    void frame(float dt = 1.0f / 60) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = dt;
        io.MousePos = mouse;
        io.MouseDown[0] = pressed;
        layout.loadOnce();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(60, 60), ImGuiCond_FirstUseEver);
        ImGui::Begin(kTitle, nullptr, 0);
        ImGui::Text("a line of the panel");
        ImGui::End();
        ImGui::Render();
        layout.saveIfAsked();
    }
    // Drags the panel by its title bar by (dx, dy), and lets go; returns
    // after the first frame that shows it moved.
    void drag(float dx, float dy) {
        const ImVec2 at = ImGui::FindWindowByName(kTitle)->Pos;
        mouse = ImVec2(at.x + 20, at.y + 5);
        frame();
        pressed = true;
        frame();
        mouse = ImVec2(mouse.x + dx, mouse.y + dy);
        for (int i = 0; i < 10 && ImGui::FindWindowByName(kTitle)->Pos.x == at.x; ++i) frame();
        pressed = false;
    }
    static ImVec2 savedPlace() {
        const ImGuiWindowSettings* saved = ImGui::FindWindowSettings(ImHashStr(kTitle));
        return saved != nullptr ? ImVec2(saved->Pos.x, saved->Pos.y) : ImVec2(-1, -1);
    }
};

TEST_F(LayoutFileTest, WhateverLiesThereIsReadSafelyBeforeTheFirstFrame) {
    enum Kind { kNone, kFile, kFolder };
    const struct {
        const char* name;
        Kind kind;
        std::string contents;
        ImVec2 place;  // the panel's saved place read, (-1, -1) for none
        const char* said;
    } cases[] = {
        {"no file (a first start)", kNone, "", {-1, -1}, ""},
        // The library's own reader runs past the end of an empty file.
        {"an empty file", kFile, "", {-1, -1}, ""},
        {"a saved layout", kFile, kSaved, {300, 200}, ""},
        {"a layout cut short", kFile, "[Window][quarrydelve]\nPos=300,200\nSize=52", {300, 200}, ""},
        {"a folder in its place", kFolder, "", {-1, -1}, ": Is a directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        fs::remove_all(path);
        if (c.kind == kFile) std::ofstream(path, std::ios::binary) << c.contents;
        if (c.kind == kFolder) fs::create_directory(path);
        SetUp();
        layout = LayoutFile(path);
        testing::internal::CaptureStdout();
        layout.loadOnce();
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(savedPlace().x, c.place.x);
        EXPECT_EQ(savedPlace().y, c.place.y);
        if (*c.said == '\0')
            EXPECT_EQ(said, "");
        else
            EXPECT_EQ(said, "Could not read the panel layout " + fs::absolute(path).string() + c.said);
        frame();  // and the library goes on from there
    }
}

TEST_F(LayoutFileTest, ADragIsWrittenAtTheLibrarysSavingIntervalAndNotBefore) {
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> frameTimes(1.0f / 240, 1.0f / 20);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        std::ofstream(path, std::ios::binary) << kSaved;
        TearDown();
        SetUp();
        layout = LayoutFile(path);
        frame();
        drag(100, 50);  // the first frame that moved it starts the interval
        const float interval = ImGui::GetIO().IniSavingRate;
        float elapsed = 0.0f;
        while (elapsed < interval - 0.05f) {
            const float dt = frameTimes(rng);
            elapsed += dt;
            frame(dt);
            if (elapsed < interval - 0.05f) ASSERT_EQ(contentsOf(path), kSaved) << "at " << elapsed << " s";
        }
        while (elapsed < interval + 0.05f) {
            const float dt = frameTimes(rng);
            elapsed += dt;
            frame(dt);
        }
        const std::string written = contentsOf(path);
        EXPECT_NE(written.find("[Window][quarrydelve]\nPos=400,250\n"), std::string::npos) << written;
        EXPECT_EQ(written, ImGui::SaveIniSettingsToMemory()) << "not the whole layout";
        EXPECT_TRUE(leftBeside(path).empty());
    }
}

TEST_F(LayoutFileTest, ShutdownWritesTheLayoutOnlyOnceItWasRead) {
    std::ofstream(path, std::ios::binary) << kSaved;
    LayoutFile unread(path);
    unread.save();  // a game that drew no frame
    EXPECT_EQ(contentsOf(path), kSaved);
    frame();
    drag(-40, 30);
    layout.save();
    const std::string written = contentsOf(path);
    EXPECT_NE(written.find("[Window][quarrydelve]\nPos=260,230\n"), std::string::npos) << written;
}

TEST_F(LayoutFileTest, AFailedWriteLeavesTheOldFileSaysWhyAndLeavesNoScratchFile) {
    const struct {
        const char* name;
        std::string path;
        const char* reason;
    } cases[] = {
        {"a folder in its place", path, "Is a directory"},
        {"its folder gone", layoutPathIn("layout-gone") + "/missing/imgui.ini", "No such file or directory"},
    };
    fs::create_directory(path);
    std::ofstream(path + "/kept", std::ios::binary) << "a file in the folder";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        layout = LayoutFile(c.path);
        testing::internal::CaptureStdout();
        frame();  // a folder in its place cannot be read either
        testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        layout.save();
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(said, "Could not save the panel layout " + c.path + ": " + c.reason + "\n");
    }
    EXPECT_EQ(contentsOf(path + "/kept"), "a file in the folder");
    EXPECT_TRUE(leftBeside(path).empty());
    EXPECT_FALSE(fs::exists(fs::path(cases[1].path).parent_path()));
}

TEST(WholeFileTest, AReplacementKeepsTheOldPermissionsAndANewFileHasTheUmasks) {
    const std::string path = layoutPathIn("whole-modes");
    const mode_t mask = umask(027);
    int error = 0;
    ASSERT_TRUE(replaceWholeFile(path, "first", error)) << error;
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
    chmod(path.c_str(), 0604);
    ASSERT_TRUE(replaceWholeFile(path, "second", error)) << error;
    umask(mask);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0604));
    std::string read;
    ASSERT_TRUE(readWholeFile(path, read, error));
    EXPECT_EQ(read, "second");
    EXPECT_TRUE(leftBeside(path).empty());
}

// A real full disk: a small tmpfs in a mount namespace of the test's own.
// The old file takes one page, a filler takes the rest; a new layout larger
// than a page, which an in-place rewrite would cut at the page's end, fails
// and leaves the old one; once there is room again it is written whole.
TEST(WholeFileTest, OnAFullDiskTheOldFileStaysWholeAndANewOneIsWrittenWholeOnceThereIsRoom) {
    const std::string path = layoutPathIn("whole-full");
    const std::string folder = fs::path(path).parent_path().string();
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "no tmpfs of the test's own can be mounted here";
    std::string old(4090, 'o');
    old.replace(0, kSaved.size(), kSaved);
    std::ofstream(path, std::ios::binary) << old;
    {
        std::ofstream filler(folder + "/filler", std::ios::binary);
        const std::string page(4096, 'f');
        while (filler << page << std::flush) {
        }
    }
    const std::string layout = kSaved + std::string(5000, 'n');
    int error = 0;
    EXPECT_FALSE(replaceWholeFile(path, layout, error));
    EXPECT_EQ(error, ENOSPC);
    EXPECT_EQ(contentsOf(path), old);
    fs::remove(folder + "/filler");
    EXPECT_TRUE(leftBeside(path).empty());
    EXPECT_TRUE(replaceWholeFile(path, layout, error)) << error;
    EXPECT_EQ(contentsOf(path), layout);
    EXPECT_TRUE(leftBeside(path).empty());
    umount(folder.c_str());
}

}  // namespace
