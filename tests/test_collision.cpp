// The box-against-box manifold and the four responses that snap a character
// flush against the block it hit; a face that lies against another block of
// the map passes its contact to the other axis, while every open face, and
// every face of a block made on its own, responds as the plain rule. A list
// of blocks edited and reindexed answers as a fresh map of its layout.

#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "c2/manifold.h"
#include "game/collision.h"
#include "game/simulation.h"
#include "support/characters.h"
#include "support/gl_context.h"
#include "support/scratch.h"
#include "world.h"

namespace {

const c2AABB unitA = {{0, 0}, {10, 10}};

struct ContactCase {
    const char* name;
    c2AABB a, b;
    c2v n;
    float depth;
    c2v point;
};

TEST(Manifold, NormalDepthAndContactPoint) {
    const ContactCase cases[] = {
        {"block to the right", unitA, {{8, 2}, {18, 8}}, {1, 0}, 2, {10, 5}},
        {"block to the left", unitA, {{-8, 2}, {2, 8}}, {-1, 0}, 2, {0, 5}},
        {"block below", unitA, {{2, 8}, {8, 18}}, {0, 1}, 2, {5, 10}},
        {"block above", unitA, {{2, -8}, {8, 2}}, {0, -1}, 2, {5, 0}},
        {"touching side", unitA, {{10, 0}, {20, 10}}, {1, 0}, 0, {10, 5}},
        {"touching top", unitA, {{0, 10}, {10, 20}}, {0, 1}, 0, {5, 10}},
        {"corner tie goes vertical", unitA, {{8, 8}, {18, 18}}, {0, 1}, 2, {5, 10}},
        {"level centres, x axis", unitA, {{3, -2}, {7, 12}}, {1, 0}, 7, {10, 5}},
        {"level centres, y axis", unitA, {{-2, 3}, {12, 7}}, {0, 1}, 7, {5, 10}},
        // The 96-wide enemy's box: corners crossed, 4 wide about x = 148.
        {"crossed box, right", {{150, 2150}, {146, 2196}}, {{150, 2160}, {182, 2192}}, {1, 0},
         0, {150, 2173}},
        {"crossed box, left", {{150, 2150}, {146, 2196}}, {{114, 2160}, {146, 2192}}, {-1, 0},
         0, {146, 2173}},
    };
    for (const ContactCase& c : cases) {
        SCOPED_TRACE(c.name);
        c2Manifold m;
        m.depths[1] = -7;
        c2AABBtoAABBManifold(c.a, c.b, &m);
        ASSERT_EQ(m.count, 1);
        EXPECT_EQ(m.n.x, c.n.x);
        EXPECT_EQ(m.n.y, c.n.y);
        EXPECT_EQ(m.depths[0], c.depth);
        EXPECT_EQ(m.contact_points[0].x, c.point.x);
        EXPECT_EQ(m.contact_points[0].y, c.point.y);
        EXPECT_EQ(m.depths[1], -7) << "only the first contact is written";
    }
}

TEST(Manifold, AnyOverlapBelowZeroIsNoContactAndWritesOnlyTheCount) {
    const c2AABB apart[] = {
        {{10.5f, 0}, {20, 10}},
        {{0, -20}, {10, -0.5f}},
        {{150.5f, 2160}, {182, 2192}},  // just past the crossed box below
    };
    const c2AABB crossed = {{150, 2150}, {146, 2196}};
    for (int k = 0; k < 3; ++k) {
        c2Manifold m;
        m.count = 5;
        m.n = {7, 7};
        m.depths[0] = 7;
        c2AABBtoAABBManifold(k == 2 ? crossed : unitA, apart[k], &m);
        EXPECT_EQ(m.count, 0) << "case " << k;
        EXPECT_EQ(m.n.x, 7);
        EXPECT_EQ(m.depths[0], 7);
    }
}

// A 192 x 192 player at the origin: its box reaches (50, 50) to (142, 192).
class ResponseTest : public GLTest {
protected:
    Player body{{0, 0}, {192, 192}};
    Player* player = &body;

    // Refreshes the box as the step's update does, without moving.
    void setSpeeds(float hSpeed, float vSpeed) {
        player->hSpeed = hSpeed;
        player->vSpeed = vSpeed;
        player->calcPos(0.0f);
    }

    static Object* block(glm::vec2 position) {
        return new Object(Texture(), position, {32, 32}, 1);
    }
};

struct ResponseCase {
    const char* name;
    glm::vec2 block;
    glm::vec2 position;
    float hSpeed, vSpeed;
    int onGround;
};

TEST_F(ResponseTest, EachFaceSnapsTheBoxFlushAndChangesTheSpeed) {
    const ResponseCase cases[] = {
        {"landing", {60, 180}, {0, -12}, 300, 0, 1},
        {"resting exactly on top", {60, 192}, {0, 0}, 300, 0, 1},
        {"head bump", {60, 30}, {0, 12}, 300, 240, 0},
        {"side hit on the right", {130, 100}, {-12, 0}, -3, -800, 0},
        {"side hit on the left", {30, 100}, {12, 0}, -3, -800, 0},
    };
    for (const ResponseCase& c : cases) {
        SCOPED_TRACE(c.name);
        player->Position = {0, 0};
        player->onGround = 0;
        setSpeeds(300, -800);
        calcCollision(player, block(c.block));
        EXPECT_FLOAT_EQ(player->Position.x, c.position.x);
        EXPECT_FLOAT_EQ(player->Position.y, c.position.y);
        EXPECT_NEAR(player->hSpeed, c.hSpeed, 1e-4);
        EXPECT_NEAR(player->vSpeed, c.vSpeed, 1e-4);
        EXPECT_EQ(player->onGround, c.onGround);
    }
}

TEST_F(ResponseTest, NoContactLeavesThePlayerUntouched) {
    setSpeeds(300, -800);
    calcCollision(player, block({142.5f, 100}));
    calcCollision(player, block({60, -100}));
    EXPECT_EQ(player->Position, glm::vec2(0, 0));
    EXPECT_EQ(player->hSpeed, 300);
    EXPECT_EQ(player->vSpeed, -800);
    EXPECT_EQ(player->onGround, 0);
}

TEST_F(ResponseTest, BlocksOfOnePassShareTheBoxFromBeforeAnyCorrection) {
    setSpeeds(0, -800);
    calcCollision(player, block({60, 30}));
    calcCollision(player, block({90, 30}));
    EXPECT_NEAR(player->vSpeed, 0.09f * -800, 1e-3);  // factors compound
    EXPECT_FLOAT_EQ(player->Position.y, 12);

    setSpeeds(0, 500);
    calcCollision(player, block({60, 192}));
    calcCollision(player, block({91.68f, 192}));
    EXPECT_EQ(player->onGround, 2);  // one count per block landed on
}

class EnemyResponseTest : public GLTest {
protected:
    Enemy body{{100, 2100}, {96, 96}};
    Enemy* enemy = &body;
};

TEST_F(EnemyResponseTest, SideCorrectionOfTheCrossedBoxRecurs) {
    enemy->hSpeed = 300;
    enemy->calcPos(0.0f);
    Object* wall = new Object(Texture(), {148, 2150}, {32, 32}, 1);
    calcCollisionE(enemy, wall);
    EXPECT_FLOAT_EQ(enemy->Position.x, 102);  // box now 148 to 152 wide: 4 px inside
    EXPECT_FLOAT_EQ(enemy->hSpeed, -3);
    enemy->calcPos(0.0f);
    calcCollisionE(enemy, wall);
    EXPECT_FLOAT_EQ(enemy->hSpeed, 0.03f);
}

TEST_F(EnemyResponseTest, LandingCountSaturates) {
    Object* floor = new Object(Texture(), {120, 2196}, {32, 32}, 1);
    enemy->calcPos(0.0f);
    for (int start : {INT_MAX - 1, INT_MAX}) {
        enemy->onGround = start;
        calcCollisionE(enemy, floor);
        EXPECT_EQ(enemy->onGround, INT_MAX);
        EXPECT_EQ(enemy->vSpeed, 0);
    }
}

// ---- Faces inside the rock.

// The four responses by the manifold's normal alone, for every face: the rule
// a block without neighbours keeps.
template <class Character>
void plainResponse(Character& c, const c2AABB& body, const Object& block) {
    c2Manifold m;
    c2AABBtoAABBManifold(body, block.objectBody, &m);
    if (!(m.count > 0)) return;
    if (m.n.y == 1) {
        if (c.onGround < INT_MAX) c.onGround += 1;
        c.vSpeed = 0;
        c.Position.y = block.position.y - c.Size.y;
    }
    if (m.n.y == -1) {
        c.Position.y = (block.position.y + block.size.y) - 50;
        c.vSpeed = 0.3f * (-c.vSpeed);
    }
    if (m.n.x == 1) {
        c.Position.x = (block.position.x - c.Size.x) + 50;
        c.hSpeed = 0.01f * (-c.hSpeed);
    }
    if (m.n.x == -1) {
        c.Position.x = (block.position.x + block.size.x) - 50;
        c.hSpeed = 0.01f * (-c.hSpeed);
    }
}

// The face of the block the manifold's normal for box meets.
unsigned faceHit(const c2AABB& box, const Object& block) {
    c2Manifold m;
    c2AABBtoAABBManifold(box, block.objectBody, &m);
    if (m.count == 0) return 0;
    if (m.n.y != 0) return m.n.y > 0 ? kFaceTop : kFaceBottom;
    return m.n.x > 0 ? kFaceLeft : kFaceRight;
}

class FaceTest : public GLTest {
protected:
    std::mt19937 random{16};

    float uniform(float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    }

    // A box about the block, from clear of it to deep inside, sometimes with
    // its corners crossed as a narrow character's are.
    c2AABB boxNear(const Object& block) {
        const glm::vec2 mid = block.position + block.size / 2.0f;
        const float cx = mid.x + uniform(-90, 90), cy = mid.y + uniform(-130, 130);
        float hx = uniform(0, 60), hy = uniform(0, 90);
        if (uniform(0, 1) < 0.1f) hx = -hx;
        return {{cx - hx, cy - hy}, {cx + hx, cy + hy}};
    }

    // A character of random size, speeds and landing count.
    template <class Character>
    void scramble(Character& c) {
        c.Position = {uniform(-300, 300), uniform(-300, 300)};
        c.Size = {uniform(0, 250), uniform(0, 250)};
        c.hSpeed = uniform(-900, 900);
        c.vSpeed = uniform(-2000, 2000);
        const int counts[] = {0, 1, 7, INT_MAX - 1, INT_MAX};
        c.onGround = counts[random() % 5];
    }
};

TEST_F(FaceTest, TheWorldCoversTheFacesThatLieAgainstANeighbourInItsGrid) {
    // Row 2 runs past the first row's width: the cell beyond makes no block and
    // covers nothing. Row 1 is shorter than the first: its missing cells are air.
    const World world(scratchFile("faces.txt", "1 1 0 1\n0 1\n1 1 1 1 1\n").c_str(), {32, 32});
    const unsigned expected[] = {kFaceRight,
                                 kFaceLeft | kFaceBottom,
                                 0,
                                 kFaceTop | kFaceBottom,
                                 kFaceRight,
                                 kFaceLeft | kFaceRight | kFaceTop,
                                 kFaceLeft | kFaceRight,
                                 kFaceLeft};
    ASSERT_EQ(world.objects.size(), std::size(expected));
    for (std::size_t k = 0; k < std::size(expected); ++k)
        EXPECT_EQ(world.objects[k]->coveredFaces, expected[k]) << "block " << k;
    EXPECT_EQ(Object(Texture(), {0, 0}, {32, 32}, 1).coveredFaces, 0u) << "a block made alone";
}

TEST_F(FaceTest, LoneBlocksAndOpenFacesRespondAsThePlainRuleBitForBit) {
    // Blocks made alone, a world of cells that never touch, and a dense world
    // whose blocks have covered and open faces alike.
    std::vector<Object*> blocks;
    for (int k = 0; k < 40; ++k)
        blocks.push_back(new Object(Texture(), {uniform(-400, 400), uniform(-400, 400)},
                                    {uniform(0, 64), uniform(0, 64)}, 1));
    const World apart(scratchFile("apart.txt", "1 0 1 0 1\n0 0 0 0 0\n1 0 7 0 1\n").c_str(),
                      {32, 32});
    std::string dense;
    for (int i = 0; i < 10; ++i, dense += "\n")
        for (int j = 0; j < 14; ++j) dense += random() % 3 ? "1 " : "0 ";
    const World rock(scratchFile("dense.txt", dense).c_str(), {32, 32});
    for (const World* world : {&apart, &rock})
        blocks.insert(blocks.end(), world->objects.begin(), world->objects.end());
    for (const Object* block : apart.objects) ASSERT_EQ(block->coveredFaces, 0u);

    Player player({0, 0}, {192, 192});
    Enemy enemy({100, 2100}, {96, 96});
    int compared = 0, passedOn = 0;
    for (int trial = 0; trial < 200000; ++trial) {
        Object* block = blocks[random() % blocks.size()];
        const c2AABB box = boxNear(*block);
        const bool open = (block->coveredFaces & faceHit(box, *block)) == 0;
        // The mended response and the plain rule on copies of one character.
        auto differences = [&](auto& character, c2AABB& body, auto respond) {
            scramble(character);
            body = box;
            auto mended = character, plain = character;
            auto* moved = &mended;
            respond(moved, block);
            plainResponse(plain, box, *block);
            return differingFields(mended, plain);
        };
        const std::string differ = trial % 2 == 0
                                       ? differences(player, player.playerBody, calcCollision)
                                       : differences(enemy, enemy.EnemyBody, calcCollisionE);
        if (open) ASSERT_EQ(differ, "") << "trial " << trial;
        passedOn += !open && differ != "";
        compared += open && faceHit(box, *block) != 0;
    }
    EXPECT_GT(compared, 20000) << "too few contacts on open faces";
    EXPECT_GT(passedOn, 5000) << "too few contacts on covered faces";
}

struct CoveredCase {
    const char* name;
    glm::vec2 block;
    unsigned covered;
    glm::vec2 position;
    float hSpeed, vSpeed;
    int onGround;
};

TEST_F(ResponseTest, ACoveredFacePassesTheContactToTheOtherAxis) {
    const unsigned all = kFaceTop | kFaceBottom | kFaceLeft | kFaceRight;
    const CoveredCase cases[] = {
        // 4 px deep from above, 7 from the side: a landing, unless the top is covered
        {"open top: a landing", {135, 188}, all & ~kFaceTop, {0, -4}, 300, 0, 1},
        {"covered top: a side hit instead", {135, 188}, kFaceTop, {-7, 0}, -3, -800, 0},
        {"covered top and left: nothing", {135, 188}, kFaceTop | kFaceLeft, {0, 0}, 300, -800, 0},
        // 3 px in from the side, 22 deep: a side hit, unless that face is covered
        {"covered left: a landing instead", {139, 170}, kFaceLeft, {0, -22}, 300, 0, 1},
        {"covered right: a head bump instead", {21, 40}, kFaceRight, {0, 22}, 300, 240, 0},
        {"covered right and bottom: nothing", {21, 40}, kFaceRight | kFaceBottom, {0, 0}, 300,
         -800, 0},
        // centres level on the axis the contact passes to: its positive way,
        // as the manifold's own tie (the block to the right, then below)
        {"covered top, centred across: a side hit to the right", {80, 188}, kFaceTop, {-62, 0}, -3,
         -800, 0},
        {"covered left, centred down: a landing", {139, 105}, kFaceLeft, {0, -87}, 300, 0, 1},
        // flush against a wall with the feet level with a seam in it: no hold
        {"a seam in a wall: a side hit, not a landing", {142, 192}, kFaceTop, {0, 0}, -3, -800, 0},
    };
    for (const CoveredCase& c : cases) {
        SCOPED_TRACE(c.name);
        player->Position = {0, 0};
        player->onGround = 0;
        setSpeeds(300, -800);
        Object* b = block(c.block);
        b->coveredFaces = c.covered;
        calcCollision(player, b);
        EXPECT_FLOAT_EQ(player->Position.x, c.position.x);
        EXPECT_FLOAT_EQ(player->Position.y, c.position.y);
        EXPECT_NEAR(player->hSpeed, c.hSpeed, 1e-4);
        EXPECT_NEAR(player->vSpeed, c.vSpeed, 1e-4);
        EXPECT_EQ(player->onGround, c.onGround);
    }
}

// ---- Edited lists against fresh maps.

// A map's cells: codes row by row, 0 for air.
using Cells = std::vector<std::vector<unsigned>>;

std::string mapText(const Cells& cells) {
    std::string text;
    for (const std::vector<unsigned>& row : cells) {
        for (unsigned code : row) text += std::to_string(code) + " ";
        text += "\n";
    }
    return text;
}

// Where a 32-unit map puts the block of cell (i, j).
glm::vec2 cellAt(std::size_t i, std::size_t j, glm::vec2 size = {32, 32}) {
    return {(size.x * float(j)) * 0.99f, size.y * float(i)};
}

// Row order: by top edge, then by left edge.
bool rowOrder(const Object* a, const Object* b) {
    return a->position.y < b->position.y ||
           (a->position.y == b->position.y && a->position.x < b->position.x);
}

// Turns world's list (read from a map of from) into the blocks of to: removes
// the blocks of cells to empties and adds those it fills, in row order or
// appended at the end, then reindexes.
void edit(World& world, const Cells& from, const Cells& to, bool appended) {
    for (std::size_t i = 0; i < to.size(); ++i)
        for (std::size_t j = 0; j < to[i].size(); ++j) {
            const glm::vec2 at = cellAt(i, j, world.blocksize);
            if (from[i][j] != 0 && to[i][j] == 0)
                world.objects.erase(std::find_if(world.objects.begin(), world.objects.end(),
                                                 [&](Object* b) { return b->position == at; }));
            if (from[i][j] != 0 || to[i][j] == 0) continue;
            Object* added = new Object(world.Sprite, at, world.blocksize, int(to[i][j]));
            const auto place = appended ? world.objects.end()
                                        : std::lower_bound(world.objects.begin(),
                                                           world.objects.end(), added, rowOrder);
            world.objects.insert(place, added);
        }
    world.reindex();
}

// Each block's covered faces, by its top-left corner.
std::map<std::pair<float, float>, unsigned> facesByPlace(const World& world) {
    std::map<std::pair<float, float>, unsigned> faces;
    for (const Object* b : world.objects) faces[{b->position.x, b->position.y}] = b->coveredFaces;
    return faces;
}

// One trial: a player and an enemy placed and moving, stepped a few times
// under keys held for the trial and frame times that vary step to step.
struct Trial {
    const char* name;
    glm::vec2 player, enemy;
    float hSpeed, vSpeed;
    KeyState keys;
};

// The fields that differ once the trial has run in world a and in world b.
std::string differencesAfter(const Trial& t, const World& a, const World& b, std::mt19937& random) {
    Player player(t.player, {192, 192});
    Enemy enemy(t.enemy, {96, 96});
    player.hSpeed = enemy.hSpeed = t.hSpeed;
    player.vSpeed = enemy.vSpeed = t.vSpeed;
    // Copies share the sheets, so only what the steps do can differ.
    Player* players[2] = {new Player(player), new Player(player)};
    Enemy* enemies[2] = {new Enemy(enemy), new Enemy(enemy)};
    for (int step = 0; step < 4; ++step) {
        const float dt = std::uniform_real_distribution<float>(1e-4f, kMaxStepTime)(random);
        stepSimulation(t.keys, dt, players[0], enemies[0], a);
        stepSimulation(t.keys, dt, players[1], enemies[1], b);
    }
    const std::string inPlayer = differingFields(*players[0], *players[1]);
    const std::string inEnemy = differingFields(*enemies[0], *enemies[1]);
    if (inPlayer.empty() && inEnemy.empty()) return "";
    return "player: " + inPlayer + "; enemy: " + inEnemy;
}

// A full map of 12 rows of 20 blocks, and the same with a gap of 4 x 2 cut
// out of it: rows 5 and 6, columns 8 to 11.
Cells fullMap() { return Cells(12, std::vector<unsigned>(20, 1)); }
Cells gapMap() {
    Cells cells = fullMap();
    for (std::size_t i = 5; i <= 6; ++i)
        for (std::size_t j = 8; j <= 11; ++j) cells[i][j] = 0;
    return cells;
}

// The gap's left wall (column 7's right face) and floor (row 7's top).
const float kGapWall = (32.0f * 7) * 0.99f + 32, kGapFloor = 32 * 7;

const Trial kGapTrials[] = {
    {"player 2 px into the gap's left wall", {kGapWall - 2 - 50, kGapFloor - 192}, {-500, -500},
     -300, 0, {}},
    // The enemy's box spans Position.x + 46 to + 50.
    {"enemy 2 px into the gap's left wall", {-500, -500}, {kGapWall - 2 - 46, kGapFloor - 96},
     -300, 0, {}},
    {"enemy falling onto the gap's floor", {-500, -500}, {300, kGapFloor - 96 + 3}, 0, 400, {}},
    {"player falling onto the gap's floor", {250, kGapFloor - 192 + 3}, {-500, -500}, 0, 400, {}},
    {"walking left into the wall", {kGapWall - 48, kGapFloor - 192}, {kGapWall - 44, kGapFloor - 96},
     -50, 0, {false, false, false, false, true, false, false}},
    {"jumping under the gap's ceiling", {260, kGapFloor - 192}, {300, kGapFloor - 96}, 100, -900,
     {false, false, true, true, false, false, true}},
};

TEST_F(FaceTest, AListEditedAndReindexedAnswersAsAFreshMapOfItsLayout) {
    const World fullFresh(scratchFile("full.txt", mapText(fullMap())).c_str(), {32, 32});
    const World gapFresh(scratchFile("gap.txt", mapText(gapMap())).c_str(), {32, 32});
    World cut(scratchFile("full.txt", mapText(fullMap())).c_str(), {32, 32});
    edit(cut, fullMap(), gapMap(), false);
    World filled(scratchFile("gap.txt", mapText(gapMap())).c_str(), {32, 32});
    edit(filled, gapMap(), fullMap(), false);
    World appended(scratchFile("gap.txt", mapText(gapMap())).c_str(), {32, 32});
    edit(appended, gapMap(), fullMap(), true);
    EXPECT_EQ(facesByPlace(cut), facesByPlace(gapFresh));
    EXPECT_EQ(facesByPlace(filled), facesByPlace(fullFresh));
    EXPECT_EQ(facesByPlace(appended), facesByPlace(fullFresh)) << "in whatever order they lie";

    // The probe on its own: the fresh gap's wall takes a side hit from each of
    // its two blocks and stays where it is; the gap's floor takes a landing
    // from each of the three floor blocks under the box.
    Player* probe = new Player(kGapTrials[0].player, {192, 192});
    probe->hSpeed = -300;
    Enemy* away = new Enemy({-500, -500}, {96, 96});
    probe->calcPos(0.0f);
    collisionPass(probe, away, gapFresh);
    EXPECT_FLOAT_EQ(probe->Position.x, kGapWall - 50);
    EXPECT_FLOAT_EQ(probe->Position.y, kGapFloor - 192) << "not lifted";
    EXPECT_FLOAT_EQ(probe->hSpeed, -300 * 0.01f * 0.01f);
    EXPECT_EQ(probe->onGround, 3);

    std::vector<Trial> trials(std::begin(kGapTrials), std::end(kGapTrials));
    std::uniform_real_distribution<float> across(150, 450), down(-100, 300);
    std::uniform_real_distribution<float> speed(-900, 900);
    for (int k = 0; k < 300; ++k) {
        KeyState keys;
        for (bool KeyState::*key : {&KeyState::s, &KeyState::w, &KeyState::d, &KeyState::a,
                                    &KeyState::leftShift, &KeyState::space})
            keys.*key = random() % 3 == 0;
        trials.push_back({"random", {across(random) - 96, down(random) - 96},
                          {across(random) - 48, down(random)}, speed(random), speed(random), keys});
    }
    for (std::size_t k = 0; k < trials.size(); ++k) {
        SCOPED_TRACE(std::string(trials[k].name) + ", trial " + std::to_string(k));
        ASSERT_EQ(differencesAfter(trials[k], cut, gapFresh, random), "");
        ASSERT_EQ(differencesAfter(trials[k], filled, fullFresh, random), "");
    }
}

// Random layouts, randomly edited: the faces the edited list gets are those a
// fresh map of the resulting layout gives, at block sizes whose rows meet on
// whole pixels and at ones whose seams rounding can open.
TEST_F(FaceTest, RandomEditsGiveTheFacesOfAFreshMap) {
    for (glm::vec2 size : {glm::vec2(32, 32), glm::vec2(33.3f, 17.1f), glm::vec2(0.37f, 1e5f)}) {
        for (int m = 0; m < 6; ++m) {
            SCOPED_TRACE("size " + std::to_string(size.x) + " x " + std::to_string(size.y) +
                         ", layout " + std::to_string(m));
            const std::size_t rows = 5 + random() % 30, cols = 5 + random() % 40;
            Cells before(rows, std::vector<unsigned>(cols)), after = before;
            for (std::size_t i = 0; i < rows; ++i)
                for (std::size_t j = 0; j < cols; ++j) {
                    before[i][j] = random() % 4 ? 1 + random() % 99 : 0;
                    after[i][j] = random() % 8 ? before[i][j] : (random() % 2) * (1 + random() % 99);
                }
            World edited(scratchFile("before.txt", mapText(before)).c_str(), size);
            edit(edited, before, after, m % 2 == 1);
            const World fresh(scratchFile("after.txt", mapText(after)).c_str(), size);
            ASSERT_EQ(facesByPlace(edited), facesByPlace(fresh));
            // And the faces are the map's own neighbouring cells.
            for (const Object* b : fresh.objects) {
                const std::size_t i = std::size_t(std::lround(b->position.y / size.y));
                const std::size_t j = std::size_t(std::lround(b->position.x / (size.x * 0.99f)));
                auto solid = [&](std::size_t r, std::size_t c) {
                    return r < rows && c < cols && after[r][c] != 0;
                };
                const unsigned expected = (solid(i - 1, j) ? kFaceTop : 0u) |
                                          (solid(i + 1, j) ? kFaceBottom : 0u) |
                                          (solid(i, j - 1) ? kFaceLeft : 0u) |
                                          (solid(i, j + 1) ? kFaceRight : 0u);
                ASSERT_EQ(b->coveredFaces, expected) << "cell " << i << ", " << j;
            }
        }
    }
}

}  // namespace
