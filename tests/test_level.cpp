// The shipped level as a player meets it: ground under every view, rock past
// both ends, the hidden creature's cave sealed in the rock, every ledge
// within the default jump (a top out of reach shows bare stone bricks, as a
// ceiling does, not grass), no place a player can reach from which moves
// towards the end wall do not reach it, and from every such place ground in
// view below the feet across the screen ahead. Reachability plays the game's
// own frames (simulateFrame) at several frame rates with the default player
// from every standing place, and the views are drawn with the game's camera
// and read back by pixel.
//
// Run from a build folder one level below the repository root.

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <queue>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "game/frame.h"
#include "game/game.h"
#include "game/simulation.h"
#include "logic/spriteRenderer.h"
#include "support/gl_context.h"
#include "support/scratch.h"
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
const unsigned kBricks = 12, kCrackedBricks = 13;  // bare stone: the tops of ceilings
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

Level loadLevel(const char* path = kMapPath) {
    std::ifstream in(path);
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

// The frame times a search plays at: steady rates, and one that varies from
// frame to frame between 144 Hz and 30 Hz (seeded, so every run plays the same);
// 10 Hz is the longest frame the game simulates.
struct Pace {
    const char* name;
    float steady;  // seconds per frame; 0 for the varying pace

    // The length of a move's frame number k.
    float frame(int k) const {
        static const std::vector<float> varying = [] {
            std::mt19937 random(22);
            std::uniform_real_distribution<float> between(1.0f / 144, 1.0f / 30);
            std::vector<float> times(4099);
            for (float& t : times) t = between(random);
            return times;
        }();
        return steady > 0 ? steady : varying[size_t(k) % varying.size()];
    }
};
const Pace kPaces[] = {{"60 Hz", 1.0f / 60}, {"30 Hz", 1.0f / 30}, {"10 Hz", 0.1f},
                       {"varying", 0}};
const float kTurnEvery = 0.05f;  // seconds of flight between the moments a move may turn

// Plays what a player does from each standing place with the game's own
// frames (simulateFrame): walking or running either way from either end,
// Space tapped in any one frame of the way or never (a walk off the edge),
// and in the air the key held to the landing, or let go, or turned the other
// way at any moment; then keys off until the explorer rests. Each move joins
// its place to the places it lands and rests on. States met twice (position,
// speeds and keys, to a pixel or two) are played once.
class MoveSearch {
public:
    std::vector<std::set<int>> leadsTo;       // place -> places a move lands or rests on
    std::vector<std::set<int>> leadsRightTo;  // the same, keeping to the right all the way
    std::vector<std::string> problems;        // what the moves saw go wrong

    // Needs the GL context, for the stand-in enemy; explore needs none.
    MoveSearch(const Level& level, const World& world, const std::vector<Segment>& places,
               const std::vector<CellBox>& pockets, const Pace& pace)
        : leadsTo(places.size()), leadsRightTo(places.size()), level(level), world(world),
          places(places), pockets(pockets), pace(pace),
          enemy(new Enemy({-1e6f, -1e6f}, kEnemySize)) {}  // out of every block's way

    // Every move from every place.
    void explore(const Player& pristine) {
        for (size_t i = 0; i < places.size(); ++i)
            for (int dir : {1, -1})
                for (bool run : {false, true})
                    for (bool fromLeft : {true, false})
                        walk({int(i), dir, run}, fromLeft, pristine);
    }

private:
    // The place under the box where the collision pass left the player (its
    // playerBody still holds the box from before the corrections), or -1.
    int placeUnder(const Player& player) const {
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

    enum Air { Hold, LetGo, Turn };
    struct Move {
        int from, dir;
        bool run;
    };
    // A player part way through a move.
    struct Mover {
        Player player;
        int frame;      // frames since the move began, for the varying pace
        float airTime;  // seconds since the feet left the ground
    };

    const Level& level;
    const World& world;
    const std::vector<Segment>& places;
    const std::vector<CellBox>& pockets;
    const Pace& pace;
    Enemy* enemy;
    std::set<std::array<int, 8>> seen;

    // From rest at one end of the place, the key held across it; a jump
    // branches off in every frame that starts on the ground.
    void walk(Move move, bool fromLeft, const Player& pristine) {
        const Segment& s = places[move.from];
        Mover m{pristine, 0, 0};
        m.player.Position = {fromLeft ? level.left(s.first) - 50 : level.left(s.last) + 32 - 142,
                             kRowHeight * float(s.row) - kPlayerSize.y};
        for (int k = 0; k < 20 && m.player.onGround == 0; ++k) play(m, {}, move);
        if (m.player.onGround == 0) return note(move, "never settles on its place");
        const KeyState keys = held(move.dir, move.run);
        for (int stuck = 0, k = 0; k < 3000 && stuck <= 3; ++k) {
            if (firstTime(m, move, 3, 1, 5)) {
                Mover jump = m;
                KeyState tap = keys;
                tap.space = true;
                play(jump, tap, move);
                fly(jump, move, Hold);
            }
            play(m, keys, move);
            if (m.player.onGround == 0) return fly(m, move, Hold);  // walked off the edge
            stuck = std::abs(m.player.hSpeed) < 1 && k > 5 ? stuck + 1 : 0;
        }
    }

    // The flight with keys as air says, to the landing and the rest after it;
    // a flight that holds the key branches off at each moment it may turn.
    void fly(Mover m, Move move, Air air) {
        float nextTurn = 0;
        for (int k = 0; k < 1000 && m.player.onGround == 0; ++k) {
            if (air == Hold && m.airTime >= nextTurn) {
                nextTurn += kTurnEvery;
                for (Air other : {LetGo, Turn})
                    if (firstTime(m, move, 4 + other, 2, 10)) fly(m, move, other);
            }
            const int dir = air == Hold ? move.dir : air == Turn ? -move.dir : 0;
            play(m, held(dir, move.run), move);
            m.airTime += pace.frame(m.frame - 1);
            if (m.player.Position.y > kRowHeight * float(level.rows))
                return note(move, "falls out of the map");
        }
        if (m.player.onGround == 0) return note(move, "never lands");
        arrive(move, air, placeUnder(m.player));
        for (int k = 0; k < 1000 && (m.player.hSpeed != 0 || m.player.onGround == 0); ++k)
            play(m, {}, move);
        const int rest = placeUnder(m.player);
        if (rest < 0)
            note(move, "comes to rest on no standing place, at (" +
                           std::to_string(m.player.Position.x) + ", " +
                           std::to_string(m.player.Position.y) + ")");
        arrive(move, air, rest);
    }

    // Joins the move's place to place to (none when -1).
    void arrive(Move move, Air air, int to) {
        if (to < 0) return;
        leadsTo[move.from].insert(to);
        if (move.dir > 0 && air != Turn) leadsRightTo[move.from].insert(to);
    }

    // The direction key of dir (neither for 0), with the run key or without.
    static KeyState held(int dir, bool run) {
        KeyState keys;
        keys.d = dir > 0;
        keys.a = dir < 0;
        keys.leftShift = run;
        return keys;
    }

    // True the first time a state of this kind comes up, told apart to
    // `pixels` in position and `speed` in speeds.
    bool firstTime(const Mover& m, Move move, int kind, int pixels, int speed) {
        const Player& p = m.player;
        auto q = [](float v, int step) { return int(std::lround(v / float(step))); };
        return seen
            .insert({kind, move.dir, int(move.run), q(p.Position.x, pixels),
                     q(p.Position.y, pixels), q(p.hSpeed, speed), q(p.vSpeed, speed),
                     p.onGround != 0})
            .second;
    }

    // One frame of the game, and what the view shows at its end.
    void play(Mover& m, const KeyState& keys, Move move) {
        Player* player = &m.player;
        simulateFrame(keys, pace.frame(m.frame++), player, enemy, world);
        const View v = viewOf(m.player.Position);
        if (v.left < 0) note(move, "the view passes the map's left end");
        if (v.right > level.left(level.cols - 1) + 32) note(move, "the view passes the right end");
        if (v.bottom > kRowHeight * float(level.rows)) note(move, "the view passes the last row");
        for (const CellBox& p : pockets)
            if (overlaps(v, level, p)) note(move, "a sealed cave comes into view");
    }

    // Keeps the first problems, told with the move that met them.
    void note(Move move, const std::string& problem) {
        if (problems.size() < 20)
            problems.push_back(describe(places[move.from]) + (move.dir > 0 ? ", right" : ", left") +
                               (move.run ? ", running" : ", walking") + " at " + pace.name +
                               ": " + problem);
    }
};

// The search on a valley of its own: a step, and a stone slab 3 rows over it
// and 13 columns past its edge, over a floor 4 rows lower (the shipped
// valley's shape before its ceiling was raised). No jump from either end of
// the step at once, nor one as the box first reaches its edge, lands on the
// slab; a tap of Space while the box hangs part-way over the edge does.
class MoveSearchTest : public GLTest {};

TEST_F(MoveSearchTest, ATapOfSpacePartWayAlongARunLandsOnTheSlab) {
    std::string map;
    for (int r = 0; r < 70; ++r, map += "\n")
        for (int c = 0; c < 90; ++c) {
            const bool wall = c <= 4 || c >= 76, step = c <= 30 && r >= 55, floor = r >= 59;
            const bool slab = c >= 44 && c <= 54 && r >= 52 && r <= 53;
            map += slab ? "12 " : wall || step || floor ? "4 " : "0 ";
        }
    const std::string path = scratchFile("valley.txt", map);
    const Level level = loadLevel(path.c_str());
    const World world(path.c_str(), {32, 32});
    const std::vector<Segment> places = standingPlaces(level, 5, 75);
    const auto placeOn = [&](int row, int col) {
        for (size_t i = 0; i < places.size(); ++i)
            if (places[i].row == row && places[i].first <= col && col <= places[i].last)
                return int(i);
        return -1;
    };
    const int step = placeOn(55, 30), slab = placeOn(52, 50);
    ASSERT_GE(step, 0);
    ASSERT_GE(slab, 0);
    const std::vector<CellBox> noCaves;
    MoveSearch search(level, world, places, noCaves, kPaces[0]);
    search.explore(Player(kPlayerStart, kPlayerSize));
    EXPECT_EQ(search.leadsTo[step].count(slab), 1u) << "the slab is out of the search's reach";
    EXPECT_EQ(search.leadsTo[step].count(placeOn(59, 35)), 1u) << "no way down to the floor";
}

// Climbs and falls with the game's own frames, from every standing place.
class Reachability : public GLTest {
protected:
    static Level level;
    static std::vector<std::vector<bool>> open;
    static std::vector<CellBox> pockets;
    static std::vector<Segment> places;
    static Ends ends;
    static World* world;
    static std::vector<std::set<int>> leadsTo, leadsRightTo;  // every pace's moves together
    static std::vector<std::string> problems;

    static void SetUpTestSuite() {
        GLTest::SetUpTestSuite();
        level = loadLevel();
        open = openAir(level);
        pockets = caves(level, open);
        ends = findEnds(groundTops(level, open));
        places = standingPlaces(level, ends.leftFace + 1, ends.rightWall - 1);
        world = new World(kMapPath, {32, 32});
        const Player pristine(kPlayerStart, kPlayerSize);
        // One search per pace, side by side: each plays its own characters.
        std::vector<MoveSearch> searches;
        for (const Pace& pace : kPaces) searches.emplace_back(level, *world, places, pockets, pace);
        std::vector<std::thread> threads;
        for (MoveSearch& search : searches)
            threads.emplace_back([&search, &pristine] { search.explore(pristine); });
        for (std::thread& t : threads) t.join();
        leadsTo.assign(places.size(), {});
        leadsRightTo.assign(places.size(), {});
        for (const MoveSearch& search : searches) {
            for (size_t i = 0; i < places.size(); ++i) {
                leadsTo[i].insert(search.leadsTo[i].begin(), search.leadsTo[i].end());
                const std::set<int>& right = search.leadsRightTo[i];
                leadsRightTo[i].insert(right.begin(), right.end());
            }
            problems.insert(problems.end(), search.problems.begin(), search.problems.end());
        }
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

    // The first column of s whose top is not bare stone bricks, or -1: grass,
    // moss and planks tell a player a top can be stood on, bare bricks that it
    // is a ceiling.
    static int ledgeLookingColumn(const Segment& s) {
        for (int c = s.first; c <= s.last; ++c)
            if (level.cells[s.row][c] != kBricks && level.cells[s.row][c] != kCrackedBricks)
                return c;
        return -1;
    }

    // Whether a jump from a reached floor under s (5 to 10 rows below its
    // underside) bumps into it, so that the player meets it as a ceiling.
    static bool bumpedFromBelow(const Segment& s, const std::vector<bool>& seen) {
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
Ends Reachability::ends;
World* Reachability::world = nullptr;
std::vector<std::set<int>> Reachability::leadsTo;
std::vector<std::set<int>> Reachability::leadsRightTo;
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
        if (!there[i]) {
            // unreachable by design only as the top of a ceiling, and looking like one
            const int ledge = ledgeLookingColumn(places[i]);
            EXPECT_LT(ledge, 0) << describe(places[i]) << " cannot be reached with the default jump"
                                << " but looks like a ledge: tile "
                                << (ledge < 0 ? 0 : level.cells[places[i].row][ledge])
                                << " on top at column " << ledge;
            EXPECT_TRUE(bumpedFromBelow(places[i], there))
                << describe(places[i]) << " cannot be reached, nor bumped into from below";
        } else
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

// The first screen column showing world x from `from` to `to` whose pixels
// below the feet line of a player at position all show the sky, as the game
// draws the terrain; -1 when every such column shows terrain somewhere down to
// the screen's bottom.
int bareColumnBelowTheFeet(World& world, SpriteRenderer& renderer, Shader& shader,
                           glm::vec2 position, float from, float to) {
    const glm::vec2 offset = mainCameraOffset(position, kPlayerSize, kScreenW, kScreenH);
    shader.SetMatrix4("view", cameraView(offset));
    shader.SetMatrix4("model", glm::mat4(1.0f));
    clearToSky();
    Rgba sky;
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, sky.data());
    world.drawWorld(renderer, offset, offset + glm::vec2(kScreenW, kScreenH));
    // pixel (x, y) shows world (offset.x + x + 0.5, offset.y + y + 0.5)
    const float feet = position.y + kPlayerSize.y;
    const int top = int(std::ceil(feet - offset.y - 0.5f));
    const int x0 = int(std::max(0.0f, std::ceil(from - offset.x - 0.5f)));
    const int x1 = int(std::min(kScreenW - 1, std::floor(to - offset.x - 0.5f)));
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

// Whether column col holds a block beside a box standing on place s.
bool wallBeside(const Level& level, const Segment& s, int col) {
    for (int r = s.row - kHeadroom; r < s.row; ++r)
        if (level.solid(r, col)) return true;
    return false;
}

TEST_F(Reachability, FromEveryPlaceReachedGroundShowsBelowTheFeetAcrossTheScreenAhead) {
    // The camera keeps the feet 194 px over the screen's bottom, so a drop
    // deeper than that in view of a place to stand would look bottomless:
    // standing at either end, no screen column ahead may show only sky below
    // the feet, nor any within kNearby behind; over the middle, none within
    // kNearby either way.
    const int start = startPlace();
    ASSERT_GE(start, 0);
    const std::vector<bool> there = reached(start, false);
    Shader shader = useSpriteShader(int(kScreenW), int(kScreenH));
    SpriteRenderer renderer(shader);
    OffscreenTarget target{int(kScreenW), int(kScreenH)};
    const float screen = 1e9f;  // as far as the screen shows
    int views = 0;
    for (size_t i = 0; i < places.size(); ++i) {
        if (!there[i]) continue;
        const Segment& s = places[i];
        const float left = level.left(s.first), right = level.left(s.last) + 32;
        struct Stand {
            float boxLeft, behind, ahead;  // the box's left, how far to look left and right
        };
        // the box just on the place's left end (against the wall there is one
        // there), over its middle, just on its right end (or against its wall)
        const float leftmost = wallBeside(level, s, s.first - 1) ? left : left - 91;
        const float rightmost = wallBeside(level, s, s.last + 1) ? right - 92 : right - 1;
        for (Stand at : {Stand{leftmost, screen, kNearby},
                         Stand{(left + right) / 2 - 46, kNearby, kNearby},
                         Stand{rightmost, kNearby, screen}}) {
            const glm::vec2 position{at.boxLeft - 50, kRowHeight * float(s.row) - kPlayerSize.y};
            const int bare =
                bareColumnBelowTheFeet(*world, renderer, shader, position, at.boxLeft - at.behind,
                                       at.boxLeft + 92 + at.ahead);
            EXPECT_LT(bare, 0) << describe(s) << ", the box's left at x " << at.boxLeft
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
