/*
 * Replaces the running level with one read from a text file, and keeps the running one when the
 * new cannot be used. The text is read whole and checked for size before it is parsed, then the
 * new World is built beside the old, which is deleted only once the new one proves to hold a
 * block. A refusal travels as text in LevelText, empty meaning success.
 */
#include "game/levelReload.h"

#include <iostream>
#include <sstream>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "terrainMap.h"

const char* const kLevelFile = "../terrainFile/terrain.txt";

namespace {

const char* const kKept = "the running level stays";

LevelText refused(const char* file, const std::string& what) {
    return {{}, std::string(file) + ": " + what + "; " + kKept};
}

// The whole file, or false when it cannot be read or holds more than most bytes.
bool readWhole(int fd, std::size_t most, std::string& text) {
    text.clear();
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0) return false;
        if (got == 0) return true;
        text.append(buffer, std::size_t(got));
        // Stops at the first chunk past the limit, so a huge file is not read to its end; the
        // caller tells it by text's size.
        if (text.size() > most) return true;
    }
}

// Moves a character straight up out of any block of world that covers it.
template <class Character>
void lift(Character& character, c2AABB& body, const World& world) {
    const float rise = world.riseToClear(body);
    if (!(rise > 0)) return;
    // y grows downwards, so rising subtracts, and the collision box moves by the same amount to
    // stay in step with Position.
    character.Position.y -= rise;
    body.min.y -= rise;
    body.max.y -= rise;
}

}  // namespace

LevelText readLevel(const char* file) {
    const int fd = open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return refused(file, "cannot be read");
    struct stat status;
    std::string text;
    // A folder can be opened for reading too, so the kind is checked on the descriptor that will
    // be read.
    const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const bool read = regular && readWhole(fd, kLevelMostBytes, text);
    close(fd);
    if (!read) return refused(file, "cannot be read");
    if (text.empty()) return refused(file, "is empty");
    if (text.size() > kLevelMostBytes)
        return refused(file, "is larger than the " + std::to_string(kLevelMostBytes >> 20) +
                                 " MiB a level file may take");
    std::istringstream in(std::move(text));
    MapBound passed = MapBound::none;
    LevelText level{readTerrainMap(in, &passed), ""};
    if (passed != MapBound::none) return {{}, refusalLine(file, passed, kKept)};
    return level;
}

bool reloadLevel(Game& game, const char* file) {
    LevelText text = readLevel(file);
    World* level = nullptr;
    if (text.refusal.empty()) {
        // Block size and sprite come from the running level, so it must still exist here.
        level = new World(std::move(text.rows), game.world->blocksize, game.world->Sprite);
        if (level->objects.empty()) {
            delete level;
            level = nullptr;
            text = refused(file, "holds no block");
        }
    }
    if (level == nullptr) {
        std::cout << text.refusal << std::endl;
        return false;
    }
    delete game.world;
    game.world = level;
    lift(*game.player, game.player->playerBody, *level);
    lift(*game.enemy, game.enemy->EnemyBody, *level);
    return true;
}

// False both when nothing was saved and when the saved file was refused.
bool followLevel(Game& game, LevelWatcher& watcher) {
    return watcher.saved() && reloadLevel(game, watcher.file().c_str());
}
