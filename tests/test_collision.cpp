// The box-against-box manifold and the four responses that snap a character
// flush against the block it hit.

#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "c2/manifold.h"
#include "game/collision.h"
#include "support/gl_context.h"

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

}  // namespace
