// The box-against-box manifold and the four responses that snap a character
// flush against the block it hit; a face that lies against another block of
// the map passes its contact to the other axis, while every open face, and
// every face of a block made on its own, responds as the plain rule.

#include <climits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "c2/manifold.h"
#include "game/collision.h"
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

}  // namespace
