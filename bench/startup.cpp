#include "startup.h"

#include <cstdio>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <glm/gtc/matrix_transform.hpp>

#include "game/frame.h"
#include "game/game.h"
#include "logic/resourceManager.h"
#include "logic/spriteRenderer.h"

extern char** environ;

const char* const kGameStartupMode = "startup-game";
const char* const kFloorStartupMode = "startup-floor";

namespace {

// Children write "name value" lines here; their standard output stays the game's.
const int kReportFd = 3;

// The distinct sheets the game decodes, under the names it registers them by.
const struct {
    const char* file;
    const char* name;
} kSheets[] = {
    {"../art/player/playerAnim.png", "idle1"},
    {"art/hostiles/enemyAnim1.png", "idleAnim"},
    {"../art/terrain/dirt.png", "dirtSheet"},
    {"../art/background/CloudsBDayZorvellin.png", "cloudSheet"},
};
const char* const kCloudSheet = "../art/background/CloudsBDayZorvellin.png";
const int kCloudLoads = 50;

double msSince(std::int64_t from) { return double(monotonicNs() - from) / 1e6; }

// This process's own peak resident size. Not getrusage: its maximum keeps the
// spawning parent's peak across the exec.
double peakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6));
    return 0.0;
}

// Writes one figure to the parent.
void send(const char* name, double value) { dprintf(kReportFd, "%s %.6f\n", name, value); }

// Starts this program again in mode and collects the figures it sends. A
// game child starts from folder when one is given; its standard output goes
// to output when one is given, else to this program's.
std::map<std::string, double> runChild(const char* mode, const std::string& folder = "",
                                       const std::string& output = "") {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], kReportFd);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (!output.empty())
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0) return {};
    const std::int64_t spawnedAt = monotonicNs();
    std::string clock = std::to_string(spawnedAt);
    std::string where = folder;
    char* argv[] = {self, const_cast<char*>(mode), clock.data(),
                    where.empty() ? nullptr : where.data(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::map<std::string, double> figures;
    if (failed == 0) {
        FILE* in = fdopen(fds[0], "r");
        char name[64];
        double value = 0;
        while (fscanf(in, "%63s %lf", name, &value) == 2) figures[name] = value;
        fclose(in);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) figures.clear();
    } else {
        close(fds[0]);
    }
    return figures;
}

// One cloud drawn with the sprite shader set up as the game sets it, and
// finished: the renderer builds the pipeline on its first draw.
double firstSpriteDrawMs() {
    Shader shader = ResourceManager::GetShader("shader");
    shader.Use();
    shader.SetInteger("image", 0);
    shader.SetMatrix4("projection", glm::ortho(0.0f, 1920.0f, 1080.0f, 0.0f, -1.0f, 1.0f));
    shader.SetMatrix4("view", glm::mat4(1.0f));
    SpriteRenderer renderer(shader);
    Texture cloud = ResourceManager::GetTexture("cloudSheet");
    const std::int64_t from = monotonicNs();
    renderer.DrawSprite(cloud, glm::vec2(100.0f), glm::vec4(0.0f, 1.0f, 1.0f, 0.0f),
                        glm::vec2(320.0f), 0.0f);
    glFinish();
    return msSince(from);
}

}  // namespace

int runGameStartup(std::int64_t spawnedAt, const char* folder) {
    if (folder != nullptr && chdir(folder) != 0) return 1;
    Game* game = new Game(1920, 1080, "Game");
    if (!game->ok()) return 1;
    send("gameConstructed", msSince(spawnedAt));
    game->init();
    send("gameAssembled", msSince(spawnedAt));
    double oldTime = 0.0;
    runFrame(*game, frameTime(oldTime));
    send("gamePresented", msSince(spawnedAt));
    send("gamePeakKiB", peakResidentKiB());
    // A later frame, for what the first spent beyond it: the renderer's first
    // use of each pipeline (the panel shows from the second frame on).
    runFrame(*game, frameTime(oldTime));
    const std::int64_t laterFrom = monotonicNs();
    runFrame(*game, frameTime(oldTime));
    send("gameLaterFrame", msSince(laterFrom));
    const Texture& sheet = game->background->clouds.front()->Sprite;
    send("cloudWidth", sheet.Width);
    send("cloudHeight", sheet.Height);
    // Textures the clouds show: one when they share the sheet.
    std::set<GLuint> sheets;
    for (const Cloud* cloud : game->background->clouds) sheets.insert(cloud->Sprite.ID);
    send("cloudSheets", double(sheets.size()));
    return 0;
}

int runFloorStartup(std::int64_t spawnedAt) {
    if (!glfwInit()) return 1;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    GLFWwindow* window = glfwCreateWindow(1920, 1080, "Game", glfwGetPrimaryMonitor(), nullptr);
    if (window == nullptr) return 1;
    glfwMakeContextCurrent(window);
    if (gladLoadGL(glfwGetProcAddress) == 0) return 1;
    send("floorWindow", msSince(spawnedAt));
    ResourceManager::LoadShader("../shaders/shader.vert", "../shaders/shader.frag", nullptr,
                                "shader");
    send("floorShader", msSince(spawnedAt));
    for (const auto& sheet : kSheets) ResourceManager::LoadTexture(sheet.file, sheet.name);
    clearToSky();
    glfwSwapBuffers(window);
    glfwPollEvents();
    send("floorPresented", msSince(spawnedAt));
    send("floorPeakKiB", peakResidentKiB());
    const std::int64_t loadsFrom = monotonicNs();
    for (int i = 0; i < kCloudLoads; ++i) ResourceManager::LoadTexture(kCloudSheet, "cloudSheet");
    glFinish();
    send("cloudLoadsDuration", msSince(loadsFrom));
    send("floorFirstDraw", firstSpriteDrawMs());
    return 0;
}

StartupFigures measureStartup(const Scale& scale) {
    std::map<std::string, std::vector<double>> runs;
    int completed = 0;
    for (int i = 0; i < scale.startupRuns; ++i) {
        // Alternating, so a slow spell of the machine hits both alike.
        std::map<std::string, double> game = runChild(kGameStartupMode);
        std::map<std::string, double> floor = runChild(kFloorStartupMode);
        if (game.empty() || floor.empty()) continue;
        ++completed;
        for (const auto& [name, value] : game) runs[name].push_back(value);
        for (const auto& [name, value] : floor) runs[name].push_back(value);
    }
    auto m = [&](const char* name) { return median(runs[name]); };
    return {completed,
            m("gamePresented"),
            m("gameConstructed"),
            m("gameAssembled"),
            m("floorPresented"),
            m("floorWindow"),
            m("floorShader"),
            m("cloudLoadsDuration"),
            m("gamePeakKiB"),
            m("floorPeakKiB"),
            m("gameLaterFrame"),
            m("floorFirstDraw"),
            m("cloudWidth"),
            m("cloudHeight"),
            m("cloudSheets")};
}

namespace {

// What the game printed, with every number as #: the clouds are placed at
// random, so their sheet lines differ from run to run in their figures only.
std::string printedLines(const std::string& path) {
    std::ifstream in(path);
    std::string shape;
    bool inNumber = false;
    for (char c; in.get(c);) {
        const bool numeric = std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-';
        if (!numeric || !inNumber) shape += numeric ? '#' : c;
        inNumber = numeric;
    }
    return shape;
}

// Medians of the game children's figures, and the output of the last.
struct GameRuns {
    std::vector<double> presented, peak;
    std::string output;

    void add(const std::map<std::string, double>& figures, const std::string& printed) {
        presented.push_back(figures.at("gamePresented"));
        peak.push_back(figures.at("gamePeakKiB"));
        output = printed;
    }
    GameStartup medians() const { return {median(presented), median(peak), output}; }
};

}  // namespace

StartupPair compareStartups(const std::filesystem::path& folder, int runs) {
    const std::string printed = (folder.parent_path() / "stdout.txt").string();
    GameRuns shipped, map;
    int completed = 0;
    for (int i = 0; i < runs; ++i) {
        std::map<std::string, double> here = runChild(kGameStartupMode, "", printed);
        const std::string hereOutput = printedLines(printed);
        std::map<std::string, double> there = runChild(kGameStartupMode, folder.string(), printed);
        if (here.empty() || there.empty()) continue;
        ++completed;
        shipped.add(here, hereOutput);
        map.add(there, printedLines(printed));
    }
    return {completed, shipped.medians(), map.medians()};
}
