// The shipped level as a player meets it: ground under every view, rock past
// both ends, the hidden creature's cave sealed in the rock, every ledge
// within the default jump, no place a player can reach from which moves
// towards the end wall do not reach it, and from every such place ground in
// view below the feet near the explorer. Reachability runs the game's own
// frames of 1/60 s (simulateFrame) with the default player from every
// standing place, and the views are drawn with the game's camera and read
// back by pixel.
//
// Run from a build folder one level below the repository root.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <queue>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/frame.h"
#include "game/game.h"
#include "game/simulation.h"
#include "logic/spriteRenderer.h"
#include "support/gl_context.h"
#include "terrainMap.h"

namespace {

const char* kMapPath = "../terrainFile/terrain.txt";
const float kPitch = 31.68f;  // a column's x step; blocks are 32 wide and overlap
const float kRowHeight = 32.0f;
const float kScreenW = 1920, kScreenH = 1080;
const glm::vec2 kPlayerSize{192, 192};
const glm::vec2 kPlayerStart{900, 1500};
const glm::vec2 kEnemyStart{100, 2100}, kEnemySize{96, 96};
const int kHeadroom = 5;      // empty rows the 142-px box needs above a floor
const int kMinDepth = 7;      // rows of ground under every column
const int kEndRise = 10;      // rows the end walls rise over the floor before them
const int kEndRock = 60;      // columns of rock past the end wall: a screen's width
const float kNearby = 10 * 32;  // ten block widths either side of the explorer's box
const float frame = 1.0f / 60;

struct Level {
    std::vector<std::vector<unsigned int>> cells;
    int rows = 0, cols = 0;

    bool solid(int r, int c) const {
        return r >= 0 && r < rows && c >= 0 && c < cols && cells[r][c] != 0;
    }
    float left(int c) const { return 32.0f * float(c) * 0.99f; }
};

Level loadLevel() {
    std::ifstream in(kMapPath);
    Level level;
    level.cells = readTerrainMap(in);
    level.rows = int(level.cells.size());
    level.cols = level.rows ? int(level.cells[0].size()) : 0;
    for (auto& row : level.cells) row.resize(level.cols, 0);
    return level;
}

// Empty cells joined to the sky: flooded from the top row and both side edges.
std::vector<std::vector<bool>> openAir(const Level& level) {
    std::vector<std::vector<bool>> open(level.rows, std::vector<bool>(level.cols, false));
    std::queue<std::pair<int, int>> todo;
    auto visit = [&](int r, int c) {
        if (r < 0 || r >= level.rows || c < 0 || c >= level.cols) return;
        if (open[r][c] || level.solid(r, c)) return;
        open[r][c] = true;
        todo.push({r, c});
    };
    for (int c = 0; c < level.cols; ++c) visit(0, c);
    for (int r = 0; r < level.rows; ++r) visit(r, 0), visit(r, level.cols - 1);
    while (!todo.empty()) {
        auto [r, c] = todo.front();
        todo.pop();
        visit(r - 1, c), visit(r + 1, c), visit(r, c - 1), visit(r, c + 1);
    }
    return open;
}

// The ground of each column: the rows below its lowest open-air cell (solid,
// or sealed caves). rows when the column is open air to the bottom.
std::vector<int> groundTops(const Level& level, const std::vector<std::vector<bool>>& open) {
    std::vector<int> tops(level.cols, 0);
    for (int c = 0; c < level.cols; ++c)
        for (int r = 0; r < level.rows; ++r)
            if (open[r][c]) tops[c] = r + 1;
    return tops;
}

// Solid cells in an unbroken run up from the last row.
int solidDepth(const Level& level, int c) {
    int depth = 0;
    while (depth < level.rows && level.solid(level.rows - 1 - depth, c)) ++depth;
    return depth;
}

// The two end walls: the left one's last column and the right one's first,
// found where the ground steps up by a wall's rise next to the ends.
struct Ends {
    int leftFace = -1, rightWall = -1;
};

Ends findEnds(const std::vector<int>& tops) {
    Ends ends;
    const int cols = int(tops.size());
    for (int c = 0; c + 1 < cols && ends.leftFace < 0; ++c)
        if (tops[c + 1] - tops[c] >= kEndRise) ends.leftFace = c;
    for (int c = cols - 1; c > 0 && ends.rightWall < 0; --c)
        if (tops[c - 1] - tops[c] >= kEndRise) ends.rightWall = c;
    return ends;
}

// Sealed pockets of air, as the cell rectangles around each.
struct CellBox {
    int r0, c0, r1, c1;
};

std::vector<CellBox> caves(const Level& level, const std::vector<std::vector<bool>>& open) {
    std::vector<std::vector<bool>> seen(level.rows, std::vector<bool>(level.cols, false));
    std::vector<CellBox> out;
    for (int r = 0; r < level.rows; ++r)
        for (int c = 0; c < level.cols; ++c) {
            if (seen[r][c] || open[r][c] || level.solid(r, c)) continue;
            CellBox box{r, c, r, c};
            std::vector<std::pair<int, int>> todo{{r, c}};
            seen[r][c] = true;
            while (!todo.empty()) {
                auto [y, x] = todo.back();
                todo.pop_back();
                box = {std::min(box.r0, y), std::min(box.c0, x), std::max(box.r1, y),
                       std::max(box.c1, x)};
                const int next[4][2] = {{y - 1, x}, {y + 1, x}, {y, x - 1}, {y, x + 1}};
                for (auto& n : next)
                    if (n[0] >= 0 && n[0] < level.rows && n[1] >= 0 && n[1] < level.cols &&
                        !seen[n[0]][n[1]] && !level.solid(n[0], n[1])) {
                        seen[n[0]][n[1]] = true;
                        todo.push_back({n[0], n[1]});
                    }
            }
            out.push_back(box);
        }
    return out;
}

// A row of cells a player can stand on: solid, with headroom above each.
struct Segment {
    int row, first, last;
};

std::vector<Segment> standingPlaces(const Level& level, int fromCol, int toCol) {
    std::vector<Segment> out;
    for (int r = kHeadroom; r < level.rows; ++r)
        for (int c = fromCol; c <= toCol; ++c) {
            bool fits = level.solid(r, c);
            for (int k = 1; k <= kHeadroom && fits; ++k) fits = !level.solid(r - k, c);
            if (!fits) continue;
            if (!out.empty() && out.back().row == r && out.back().last == c - 1)
                out.back().last = c;
            else
                out.push_back({r, c, c});
        }
    return out;
}

std::string describe(const Segment& s) {
    return "row " + std::to_string(s.row) + ", columns " + std::to_string(s.first) + "-" +
           std::to_string(s.last);
}

// The main camera's view of a player at position: the world rectangle shown.
struct View {
    float left, top, right, bottom;
};

View viewOf(glm::vec2 position) {
    glm::vec2 offset = mainCameraOffset(position, kPlayerSize, kScreenW, kScreenH);
    return {offset.x, offset.y, offset.x + kScreenW, offset.y + kScreenH};
}

bool overlaps(const View& v, const Level& level, const CellBox& box) {
    return v.left < level.left(box.c1) + 32 && level.left(box.c0) < v.right &&
           v.top < kRowHeight * float(box.r1 + 1) && kRowHeight * float(box.r0) < v.bottom;
}

class LevelShape : public ::testing::Test {
protected:
    Level level = loadLevel();
    std::vector<std::vector<bool>> open = openAir(level);
    std::vector<int> tops = groundTops(level, open);
    Ends ends = findEnds(tops);

    void SetUp() override {
        ASSERT_GT(level.rows, kMinDepth);
        ASSERT_GT(level.cols, 0);
    }
};

TEST_F(LevelShape, EightScreensWideWithGroundSevenRowsDeepToTheLastRow) {
    EXPECT_GE(level.left(level.cols - 1) + 32, 8 * kScreenW);
    for (int c = 0; c < level.cols; ++c) {
        EXPECT_GE(solidDepth(level, c), kMinDepth) << "column " << c;
        EXPECT_LE(tops[c], level.rows - kMinDepth) << "column " << c;
    }
}

TEST_F(LevelShape, LeftEndIsRockUpToAWallRightBehindTheStart) {
    ASSERT_GE(ends.leftFace, 0) << "no wall at the left end";
    const float face = level.left(ends.leftFace) + 32;
    EXPECT_GE(face, 914.0f);
    EXPECT_LE(face, kPlayerStart.x + 50) << "the wall stands in the player's box";
    const int floor = tops[ends.leftFace + 1];
    for (int c = 0; c <= ends.leftFace; ++c)
        EXPECT_LE(tops[c], floor - kEndRise) << "column " << c << " of the left rock is low";
    // the player's box starts over the start floor, clear of the rock
    const float boxLeft = kPlayerStart.x + 50, boxBottom = kPlayerStart.y + kPlayerSize.y;
    EXPECT_GT(boxLeft, face);
    EXPECT_LE(boxBottom, kRowHeight * float(floor));
    EXPECT_GT(boxBottom + 16, kRowHeight * float(floor)) << "the start is far above its floor";
}

TEST_F(LevelShape, RightEndIsRockForAScreenPastTheEndWall) {
    ASSERT_GT(ends.rightWall, ends.leftFace) << "no wall at the right end";
    EXPECT_GE(level.cols - ends.rightWall, kEndRock);
    const int floor = tops[ends.rightWall - 1];
    for (int c = ends.rightWall; c < level.cols; ++c)
        EXPECT_LE(tops[c], floor - kEndRise) << "column " << c << " of the right rock is low";
}

TEST_F(LevelShape, TheCreaturesCaveIsSealedInsideTheLeftRock) {
    // Its box as the game collides it: 4 px about the centre line, rows of its
    // lower half; its whole sprite rectangle must be air too.
    const int r0 = int(kEnemyStart.y / kRowHeight);
    const int r1 = int((kEnemyStart.y + kEnemySize.y - 1) / kRowHeight);
    const int c0 = int(kEnemyStart.x / kPitch);
    const int c1 = int((kEnemyStart.x + kEnemySize.x) / kPitch);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            EXPECT_FALSE(level.solid(r, c)) << "rock in the cave at row " << r << " column " << c;
            EXPECT_FALSE(open[r][c]) << "the cave is open to the sky at row " << r << " column "
                                     << c;
        }
    // and the pocket round it lies inside the rock, behind the wall's face
    const int row = int((kEnemyStart.y + kEnemySize.y / 2) / kRowHeight);
    const int col = int((kEnemyStart.x + kEnemySize.x / 2) / kPitch);
    bool found = false;
    for (const CellBox& p : caves(level, open))
        if (p.r0 <= row && row <= p.r1 && p.c0 <= col && col <= p.c1) {
            found = true;
            EXPECT_LT(p.c1, ends.leftFace) << "the cave reaches the face of the left wall";
        }
    EXPECT_TRUE(found) << "no sealed pocket round the creature";
}

// Climbs and falls with the game's own step, from every standing place.
class Reachability : public GLTest {
protected:
    static Level level;
    static std::vector<std::vector<bool>> open;
    static std::vector<CellBox> pockets;
    static std::vector<Segment> places;
    static std::vector<std::set<int>> leadsTo;  // place -> places a move ends on
    static std::vector<std::set<int>> leadsRightTo;  // the same, by moves to the right
    static Ends ends;
    static World* world;
    static std::vector<std::string> problems;   // what the moves saw go wrong

    static void SetUpTestSuite() {
        GLTest::SetUpTestSuite();
        level = loadLevel();
        open = openAir(level);
        pockets = caves(level, open);
        ends = findEnds(groundTops(level, open));
        places = standingPlaces(level, ends.leftFace + 1, ends.rightWall - 1);
        leadsTo.assign(places.size(), {});
        leadsRightTo.assign(places.size(), {});
        world = new World(kMapPath, {32, 32});
        Player pristine(kPlayerStart, kPlayerSize);
        for (size_t i = 0; i < places.size(); ++i) explore(int(i), pristine, *world);
    }

    // A move: where it starts on the place, when it jumps, and for how many
    // steps the direction key stays held once the player is in the air (-1:
    // until it lands).
    enum class Jump { Never, AtTheEdge, AtOnce };
    struct Move {
        Jump jump;
        int holdInAir;
    };
    static constexpr Move kMoves[] = {
        {Jump::Never, -1},     {Jump::Never, 0},  {Jump::AtTheEdge, -1}, {Jump::AtTheEdge, 12},
        {Jump::AtOnce, -1},    {Jump::AtOnce, 12}, {Jump::AtOnce, 25},
    };

    // Plays every move from place `from` and records the places they end on.
    static void explore(int from, const Player& pristine, const World& world) {
        const Segment& s = places[from];
        for (int dir : {1, -1})
            for (bool run : {false, true})
                for (Move move : kMoves) {
                    const int to = play(world, s, pristine, dir, run, move);
                    if (to >= 0) leadsTo[from].insert(to);
                    if (to >= 0 && dir > 0) leadsRightTo[from].insert(to);
                }
    }

    // One move: walking or running in direction dir from the place's far end
    // (a standing jump: from its near end), until the player has been in the
    // air, landed and come to rest. Gives the place it rests on, or -1 when a
    // wall stops it or it hangs on one.
    static int play(const World& world, const Segment& s, const Player& pristine, int dir,
                    bool run, Move move) {
        Player standIn = pristine;
        Player* player = &standIn;
        static Enemy* enemy = new Enemy({-1e6f, -1e6f}, kEnemySize);  // out of every block's way
        const float segLeft = level.left(s.first), segRight = level.left(s.last) + 32;
        const bool startLeft = (dir > 0) == (move.jump != Jump::AtOnce);
        player->Position = {startLeft ? segLeft - 50 : segRight - 142,
                            kRowHeight * float(s.row) - kPlayerSize.y};
        const std::string what = describe(s) + (dir > 0 ? ", right" : ", left") +
                                 (run ? ", running" : ", walking") + ", jump " +
                                 std::to_string(int(move.jump)) + " holding " +
                                 std::to_string(move.holdInAir);
        auto step = [&](KeyState keys) {
            simulateFrame(keys, frame, player, enemy, world);
            const View v = viewOf(player->Position);
            if (v.left < 0) note(what + ": the view passes the map's left end");
            if (v.right > level.left(level.cols - 1) + 32) note(what + ": the view passes the right end");
            if (v.bottom > kRowHeight * float(level.rows)) note(what + ": the view passes the last row");
            for (const CellBox& p : pockets)
                if (overlaps(v, level, p)) note(what + ": a sealed cave comes into view");
        };
        for (int k = 0; k < 10 && player->onGround == 0; ++k) step({});
        KeyState keys;
        (dir > 0 ? keys.d : keys.a) = true;
        keys.leftShift = run;
        bool airborne = false, landed = false;
        int stuck = 0, inAir = 0;
        for (int k = 0; k < 900 && !landed; ++k) {
            KeyState now = keys;
            const float lead = dir > 0 ? player->playerBody.max.x : -player->playerBody.min.x;
            const float edge = dir > 0 ? segRight : -segLeft;
            stuck = std::abs(player->hSpeed) < 1 && k > 5 ? stuck + 1 : 0;
            if (!airborne && (move.jump == Jump::AtOnce ||
                              (move.jump == Jump::AtTheEdge && (lead >= edge - 4 || stuck > 3))))
                now.space = true;
            if (airborne && move.holdInAir >= 0 && inAir++ >= move.holdInAir) now.d = now.a = false;
            if (!airborne && move.jump == Jump::Never && stuck > 30)
                return -1;  // walked into a wall and stays on this place
            step(now);
            if (player->onGround == 0 && player->vSpeed != 0) airborne = true;
            landed = airborne && player->onGround != 0;
            if (player->Position.y > kRowHeight * float(level.rows)) {
                note(what + ": fell out of the map");
                return -1;
            }
        }
        for (int k = 0; k < 300 && (player->hSpeed != 0 || player->onGround == 0); ++k) step({});
        const int to = placeUnder(*player);
        if (to < 0)
            note(what + ": came to rest on no standing place, at (" +
                 std::to_string(player->Position.x) + ", " + std::to_string(player->Position.y) +
                 ")");
        return to;
    }

    // The place under the box where the collision pass left the player (its
    // playerBody still holds the box from before the corrections).
    static int placeUnder(const Player& player) {
        const c2AABB box{{player.Position.x + 50, player.Position.y + 50},
                         {player.Position.x + 142, player.Position.y + kPlayerSize.y}};
        int best = -1;
        for (size_t i = 0; i < places.size(); ++i) {
            const Segment& s = places[i];
            if (kRowHeight * float(s.row) != box.max.y) continue;
            const float l = level.left(s.first), r = level.left(s.last) + 32;
            if (l <= box.max.x && r >= box.min.x) {
                const float mid = (box.min.x + box.max.x) / 2;
                if (best < 0 || (l <= mid && mid <= r)) best = int(i);
            }
        }
        return best;
    }

    static void note(const std::string& problem) {
        if (problems.size() < 20) problems.push_back(problem);
    }

    // The place the player falls onto from where the game puts it.
    static int startPlace() {
        const int row = int(std::ceil((kPlayerStart.y + kPlayerSize.y) / kRowHeight));
        const float mid = kPlayerStart.x + kPlayerSize.x / 2;
        for (size_t i = 0; i < places.size(); ++i)
            if (places[i].row == row && level.left(places[i].first) <= mid &&
                mid <= level.left(places[i].last) + 32)
                return int(i);
        return -1;
    }

    // The place at the foot of the end wall.
    static int endPlace() {
        for (size_t i = 0; i < places.size(); ++i)
            if (places[i].last == ends.rightWall - 1) return int(i);
        return -1;
    }

    // The places the moves of graph lead to from `from`; backwards, the places
    // from which they lead to it.
    static std::vector<bool> reached(int from, bool backwards,
                                     const std::vector<std::set<int>>& graph = leadsTo) {
        std::vector<bool> seen(places.size(), false);
        std::vector<int> todo{from};
        seen[from] = true;
        while (!todo.empty()) {
            int at = todo.back();
            todo.pop_back();
            for (size_t i = 0; i < places.size(); ++i) {
                const bool edge = backwards ? graph[i].count(at) > 0 : graph[at].count(int(i)) > 0;
                if (edge && !seen[i]) seen[i] = true, todo.push_back(int(i));
            }
        }
        return seen;
    }

    // The top of a stone ceiling: unreachable by design, but a jump from a
    // reached floor under it (5 to 10 rows below its underside) bumps into it.
    static bool isCeiling(const Segment& s, const std::vector<bool>& seen) {
        for (int c = s.first; c <= s.last; ++c)
            if (level.cells[s.row][c] < 12 || level.cells[s.row][c] > 14) return false;
        for (int c = s.first; c <= s.last; ++c) {
            int under = s.row;
            while (level.solid(under + 1, c)) ++under;
            for (size_t i = 0; i < places.size(); ++i) {
                const Segment& f = places[i];
                const int gap = f.row - (under + 1);
                if (seen[i] && f.first <= c && c <= f.last && gap >= kHeadroom && gap <= 10)
                    return true;
            }
        }
        return false;
    }
};

Level Reachability::level;
std::vector<std::vector<bool>> Reachability::open;
std::vector<CellBox> Reachability::pockets;
std::vector<Segment> Reachability::places;
std::vector<std::set<int>> Reachability::leadsTo;
std::vector<std::set<int>> Reachability::leadsRightTo;
Ends Reachability::ends;
World* Reachability::world = nullptr;
std::vector<std::string> Reachability::problems;

TEST_F(Reachability, NoMoveLeavesTheMapOrShowsWhatLiesPastIt) {
    ASSERT_GT(places.size(), 20u);
    for (const std::string& p : problems) ADD_FAILURE() << p;
}

TEST_F(Reachability, EveryLedgeIsReachedFromTheStartAndLeadsBackToIt) {
    const int start = startPlace();
    ASSERT_GE(start, 0) << "the player starts over no standing place";
    const std::vector<bool> there = reached(start, false), back = reached(start, true);
    int count = 0;
    for (size_t i = 0; i < places.size(); ++i) {
        count += there[i];
        if (!there[i])
            EXPECT_TRUE(isCeiling(places[i], there))
                << describe(places[i]) << " cannot be reached with the default jump";
        else
            EXPECT_TRUE(back[i]) << "no way back to the start from " << describe(places[i]);
    }
    EXPECT_GT(count, 20);
}

TEST_F(Reachability, FromEveryPlaceReachedMovesToTheRightReachTheEndWall) {
    // A player heads for the end: no place it can get to may leave it walking,
    // running and jumping towards the end without ever arriving.
    const int start = startPlace(), end = endPlace();
    ASSERT_GE(start, 0);
    ASSERT_GE(end, 0) << "no place to stand at the foot of the end wall";
    const std::vector<bool> there = reached(start, false);
    const std::vector<bool> onToTheEnd = reached(end, true, leadsRightTo);
    EXPECT_TRUE(there[end]) << "the end wall is not reached from the start";
    for (size_t i = 0; i < places.size(); ++i)
        if (there[i])
            EXPECT_TRUE(onToTheEnd[i]) << "moves to the right never reach the end wall from "
                                       << describe(places[i]);
}

// The first screen column within kNearby of the box of a player at position
// whose pixels below the feet line all show the sky, as the game draws the
// terrain; -1 when every such column shows terrain somewhere down to the
// screen's bottom.
int bareColumnBelowTheFeet(World& world, SpriteRenderer& renderer, Shader& shader,
                           glm::vec2 position) {
    const glm::vec2 offset = mainCameraOffset(position, kPlayerSize, kScreenW, kScreenH);
    shader.SetMatrix4("view", cameraView(offset));
    shader.SetMatrix4("model", glm::mat4(1.0f));
    clearToSky();
    Rgba sky;
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, sky.data());
    world.drawWorld(renderer, offset, offset + glm::vec2(kScreenW, kScreenH));
    // pixel (x, y) shows world (offset.x + x + 0.5, offset.y + y + 0.5)
    const float feet = position.y + kPlayerSize.y, boxLeft = position.x + 50;
    const int top = int(std::ceil(feet - offset.y - 0.5f));
    const int x0 = std::max(0, int(std::ceil(boxLeft - kNearby - offset.x - 0.5f)));
    const int x1 =
        std::min(int(kScreenW) - 1, int(std::floor(boxLeft + 92 + kNearby - offset.x - 0.5f)));
    const int w = x1 - x0 + 1, h = int(kScreenH) - top;
    std::vector<Rgba> strip(size_t(w) * size_t(h));
    glFinish();
    glReadPixels(x0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, strip.data());  // GL rows from the bottom
    for (int x = 0; x < w; ++x) {
        bool terrain = false;
        for (int y = 0; y < h && !terrain; ++y)
            terrain = !(strip[size_t(y) * size_t(w) + size_t(x)] == sky);
        if (!terrain) return x0 + x;
    }
    return -1;
}

TEST_F(Reachability, FromEveryPlaceReachedGroundShowsBelowTheFeetNearby) {
    // The camera keeps the feet 194 px over the screen's bottom, so a drop
    // deeper than that beside a place to stand would look bottomless.
    const int start = startPlace();
    ASSERT_GE(start, 0);
    const std::vector<bool> there = reached(start, false);
    Shader shader = useSpriteShader(int(kScreenW), int(kScreenH));
    SpriteRenderer renderer(shader);
    OffscreenTarget target{int(kScreenW), int(kScreenH)};
    int views = 0;
    for (size_t i = 0; i < places.size(); ++i) {
        if (!there[i]) continue;
        const Segment& s = places[i];
        const float left = level.left(s.first), right = level.left(s.last) + 32;
        // the box just on the place's left end, over its middle, just on its right end
        for (float boxLeft : {left - 91, (left + right) / 2 - 46, right - 1}) {
            const glm::vec2 position{boxLeft - 50, kRowHeight * float(s.row) - kPlayerSize.y};
            const int bare = bareColumnBelowTheFeet(*world, renderer, shader, position);
            EXPECT_LT(bare, 0) << describe(s) << ", the box's left at x " << boxLeft
                               << ": no terrain below the feet in screen column " << bare;
            ++views;
        }
    }
    EXPECT_GT(views, 60);
}

// The level drawn as the game draws it, under the camera of a player standing
// at a few places along it, read back by pixel.
class LevelViews : public GLTest {
protected:
    Level level = loadLevel();
    std::vector<std::vector<bool>> open = openAir(level);
    std::vector<int> tops = groundTops(level, open);

    // The player standing on the ground at column col, facing its box there.
    glm::vec2 standingAt(int col, float boxLeft = -1) const {
        const float x = boxLeft >= 0 ? boxLeft - 50 : level.left(col) - 50;
        return {x, kRowHeight * float(tops[col]) - kPlayerSize.y};
    }

    // Columns whose blocks cover world x (neighbours overlap by 0.32 px).
    std::vector<int> columnsAt(float x) const {
        std::vector<int> out;
        const int c = int(std::floor(x / kPitch));
        for (int k : {c - 1, c})
            if (k >= 0 && k < level.cols && level.left(k) <= x && x < level.left(k) + 32)
                out.push_back(k);
        return out;
    }

    struct Tally {
        int ground = 0, skyInGround = 0, air = 0, skyInAir = 0;
        std::string firstHole;
    };

    // Draws the terrain under the main camera of a player at position and
    // sorts every pixel: below the ground line (a texel's margin under it, for
    // the see-through corners of grass ends) or in open air well clear of
    // every block.
    Tally look(World& world, SpriteRenderer& renderer, glm::vec2 position) const {
        const glm::vec2 offset = mainCameraOffset(position, kPlayerSize, kScreenW, kScreenH);
        Shader shader = useSpriteShader(int(kScreenW), int(kScreenH), cameraView(offset));
        OffscreenTarget target{int(kScreenW), int(kScreenH)};
        clearToSky();
        const Rgba sky = target.pixel(0, 0);
        shader.SetMatrix4("model", glm::mat4(1.0f), false);
        world.drawWorld(renderer, offset, offset + glm::vec2(kScreenW, kScreenH));
        std::vector<Rgba> image(size_t(kScreenW) * size_t(kScreenH));
        glFinish();
        glReadPixels(0, 0, int(kScreenW), int(kScreenH), GL_RGBA, GL_UNSIGNED_BYTE, image.data());

        Tally t;
        for (int x = 0; x < int(kScreenW); ++x) {
            const float wx = offset.x + float(x) + 0.5f;
            const std::vector<int> cols = columnsAt(wx);
            if (cols.empty()) continue;
            float groundLine = 0;
            for (int c : cols) groundLine = std::max(groundLine, kRowHeight * float(tops[c]) + 4);
            const std::vector<int> near[2] = {columnsAt(wx - 4), columnsAt(wx + 4)};
            for (int y = 0; y < int(kScreenH); ++y) {
                const float wy = offset.y + float(y) + 0.5f;
                const Rgba& p = image[size_t(int(kScreenH) - 1 - y) * size_t(kScreenW) + size_t(x)];
                const bool isSky = p == sky;
                if (wy >= groundLine) {
                    ++t.ground;
                    if (isSky && t.skyInGround++ == 0)
                        t.firstHole = "screen (" + std::to_string(x) + ", " + std::to_string(y) +
                                      "), world (" + std::to_string(wx) + ", " +
                                      std::to_string(wy) + ")";
                } else if (clearOfBlocks(near, wy)) {
                    ++t.air;
                    t.skyInAir += isSky;
                }
            }
        }
        return t;
    }

    // Open air with no block within 4 px: near holds the columns 4 px to
    // either side of the point.
    bool clearOfBlocks(const std::vector<int> (&near)[2], float wy) const {
        for (const std::vector<int>& cols : near)
            for (float dy : {-4.0f, 4.0f}) {
                const int r = int(std::floor((wy + dy) / kRowHeight));
                if (r < 0) continue;
                for (int c : cols)
                    if (r >= level.rows || !open[r][c]) return false;
            }
        return true;
    }
};

TEST_F(LevelViews, NoSkyShowsBelowTheGroundLineAlongTheLevel) {
    World world(kMapPath, {32, 32});
    Shader shader = useSpriteShader(int(kScreenW), int(kScreenH));
    SpriteRenderer renderer(shader);
    const Ends ends = findEnds(tops);
    ASSERT_GT(ends.rightWall, ends.leftFace);
    struct Place {
        const char* name;
        glm::vec2 position;
    };
    const int middle = (ends.leftFace + ends.rightWall) / 2;
    const Place places[] = {
        {"the start", kPlayerStart + glm::vec2(0, kRowHeight * float(tops[30]) - 1692)},
        {"against the left wall", standingAt(ends.leftFace + 1, level.left(ends.leftFace) + 32)},
        {"a quarter along", standingAt((ends.leftFace + middle) / 2)},
        {"the middle", standingAt(middle)},
        {"three quarters along", standingAt((middle + ends.rightWall) / 2)},
        {"against the end wall",
         standingAt(ends.rightWall - 1, level.left(ends.rightWall) - 92)},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        const Tally t = look(world, renderer, place.position);
        EXPECT_GT(t.ground, int(kScreenW) * 100) << "too little ground in view to judge";
        EXPECT_EQ(t.skyInGround, 0) << "sky below the ground line, first at " << t.firstHole;
        EXPECT_GT(t.air, 10000) << "no open air in view";
        EXPECT_EQ(t.skyInAir, t.air) << "the drawing does not match the map";
    }
}

}  // namespace
