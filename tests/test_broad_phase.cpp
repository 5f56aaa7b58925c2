// The collision pass through the world's grid held against the plain pass
// over every block: every field of both characters the same, bit for bit,
// on the shipped level and on random maps under random keys and frame times,
// at faces that only touch, and at places far outside, huge, infinite or NaN,
// where the pass must not allocate; with a block edited in far out, huge,
// infinite or NaN, which must cost the index no more memory than a near one;
// at block sizes the grid cannot hold, blocks of no width or height among
// them; and after blocks are added or removed, which only counts once
// reindexed.

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "game/collision.h"
#include "game/simulation.h"
#include "support/characters.h"
#include "support/gl_context.h"
#include "support/odd_sizes.h"
#include "support/scratch.h"

namespace {

// Heap allocations made while counting is on, by any thread.
std::atomic<long> allocations{0};
std::atomic<bool> countingAllocations{false};

// While budgeting is on, the bytes any thread may still ask for; a request
// past them fails as an exhausted heap would, before any byte is touched.
std::atomic<long long> bytesLeft{0};
std::atomic<bool> budgeting{false};

// Counts a request of size bytes; false when it is past the budget.
bool allocate(std::size_t size) {
    if (countingAllocations) ++allocations;
    return !budgeting || (bytesLeft -= static_cast<long long>(size)) >= 0;
}

}  // namespace

void* operator new(std::size_t size) {
    if (allocate(size))
        if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
// The library's temporary buffers come from here; left to the sanitizer, they
// would be freed through the delete below by a different allocator.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size) ? std::malloc(size == 0 ? 1 : size) : nullptr;
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace {

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The plain pass: every block in list order, the player then the enemy.
void plainPass(Player*& player, Enemy*& enemy, const World& world) {
    for (Object* block : world.objects) {
        calcCollision(player, block);
        calcCollisionE(enemy, block);
    }
}

// stepSimulation with the plain pass in place of the grid's.
void plainStep(const KeyState& keys, float dt, Player*& player, Enemy*& enemy,
               const World& world) {
    steer(keys, dt, *player, *enemy);
    player->calcPos(dt);
    enemy->calcPos(dt);
    plainPass(player, enemy, world);
    player->animSprite(dt);
    enemy->animSprite(dt);
}

// Contacts the manifold finds for box among the blocks, and those of depth 0.
struct Contacts {
    long any = 0;
    long touching = 0;
    void add(const c2AABB& box, const World& world) {
        for (const Object* block : world.objects) {
            c2Manifold m;
            c2AABBtoAABBManifold(box, block->objectBody, &m);
            any += m.count;
            touching += (m.count > 0 && m.depths[0] == 0);
        }
    }
};

// Two copies of both characters: one stepped as the game steps, one plainly.
class Twins {
public:
    Twins(const Player& player, const Enemy& enemy)
        : gridPlayer(new Player(player)),
          plainPlayer(new Player(player)),
          gridEnemy(new Enemy(enemy)),
          plainEnemy(new Enemy(enemy)) {}

    void step(const KeyState& keys, float dt, const World& world) {
        stepSimulation(keys, dt, gridPlayer, gridEnemy, world);
        plainStep(keys, dt, plainPlayer, plainEnemy, world);
        // The pass leaves the boxes as the update made them: the boxes it tested.
        contacts.add(plainPlayer->playerBody, world);
        contacts.add(plainEnemy->EnemyBody, world);
    }

    // Empty while the copies agree bit for bit; else which fields differ.
    std::string differences() const {
        const std::string player = differingFields(*gridPlayer, *plainPlayer);
        const std::string enemy = differingFields(*gridEnemy, *plainEnemy);
        if (player.empty() && enemy.empty()) return "";
        return "player: " + player + "; enemy: " + enemy;
    }

    // Both copies moved alike, as a slider would move them.
    void place(glm::vec2 playerAt, glm::vec2 enemyAt) {
        gridPlayer->Position = plainPlayer->Position = playerAt;
        gridEnemy->Position = plainEnemy->Position = enemyAt;
    }
    template <class Tune>
    void tune(Tune change) {
        change(*gridPlayer);
        change(*plainPlayer);
    }

    Player* gridPlayer;
    Player* plainPlayer;
    Enemy* gridEnemy;
    Enemy* plainEnemy;
    Contacts contacts;
};

// Keys held for a while and then changed, frame times from 1/240 to 0.1 s,
// and now and then a slider moved: the player and enemy sent anywhere.
class RandomPlay {
public:
    explicit RandomPlay(unsigned seed) : rng(seed) {}

    KeyState keys() {
        for (bool KeyState::*key : {&KeyState::s, &KeyState::w, &KeyState::d, &KeyState::a,
                                    &KeyState::leftShift, &KeyState::space})
            if (chance(0.05)) held.*key = !(held.*key);
        return held;
    }

    float dt() {
        const float common[] = {1.0f / 240, 1.0f / 120, 1.0f / 60, 1.0f / 30, 0.1f};
        if (chance(0.5)) return common[std::uniform_int_distribution<int>(0, 4)(rng)];
        return std::uniform_real_distribution<float>(1e-4f, 0.1f)(rng);
    }

    // Sometimes moves both characters to random places of the area (top-left,
    // size), or changes the player's tuning, as the panel's sliders do.
    void poke(Twins& twins, glm::vec2 topLeft, glm::vec2 size) {
        if (chance(0.01)) twins.place(point(topLeft, size), point(topLeft, size));
        if (chance(0.005)) {
            const float gravity = uniform(0, 2000), jump = uniform(-3000, 0);
            const float walk = uniform(0, 3000);
            twins.tune([&](Player& p) {
                p.gravity = gravity;
                p.jumpStrength = jump;
                p.maxWalkingSpeed = walk;
            });
        }
    }

    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    glm::vec2 point(glm::vec2 topLeft, glm::vec2 size) {
        return topLeft + glm::vec2(uniform(0, size.x), uniform(0, size.y));
    }
    std::mt19937 rng;

private:
    KeyState held;
};

// A random map: rows of random codes, some cells empty, some rows shorter or
// longer than the first (the reader's odd rows).
std::string randomMap(std::mt19937& rng) {
    const int rows = std::uniform_int_distribution<int>(1, 40)(rng);
    const int width = std::uniform_int_distribution<int>(1, 70)(rng);
    const double fill = std::uniform_real_distribution<double>(0.05, 0.7)(rng);
    std::bernoulli_distribution block(fill), odd(0.1), coin(0.5);
    std::uniform_int_distribution<int> code(1, 99);
    std::string map;
    for (int i = 0; i < rows; ++i) {
        int length = width;
        if (i > 0 && odd(rng)) length = coin(rng) ? width / 2 : width + 5;
        for (int j = 0; j < length; ++j) map += std::to_string(block(rng) ? code(rng) : 0) + " ";
        map += "\n";
    }
    return map;
}

// The area around a world's blocks, with room to fall in from above.
struct Area {
    glm::vec2 topLeft, size;
};
Area around(const World& world) {
    const float width = 0.99f * world.blocksize.x * float(world.tileData.empty() ? 1 : world.tileData[0].size());
    const float height = world.blocksize.y * float(world.tileData.size());
    return {{-200, -300}, {width + 200, height + 300}};
}

class BroadPhaseTest : public GLTest {};

// Steps the twins, comparing after every step; stops at the first difference.
// The sliders send the characters anywhere in area.
void playAndCompare(Twins& twins, const World& world, RandomPlay& play, int steps,
                    const Area& area) {
    for (int k = 0; k < steps; ++k) {
        play.poke(twins, area.topLeft, area.size);
        twins.step(play.keys(), play.dt(), world);
        ASSERT_EQ(twins.differences(), "") << "step " << k;
    }
}

TEST_F(BroadPhaseTest, ShippedLevelUnderRandomKeysMatchesThePlainPass) {
    const World world("../terrainFile/terrain.txt", {32, 32});
    ASSERT_GT(world.objects.size(), 100u);
    for (unsigned seed : {1u, 2u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Twins twins(Player({900, 1500}, {192, 192}), Enemy({100, 2100}, {96, 96}));
        RandomPlay play(seed);
        playAndCompare(twins, world, play, 4000, around(world));
        // The run met the terrain often, touching faces included.
        EXPECT_GT(twins.contacts.any, 2000);
        EXPECT_GT(twins.contacts.touching, 500);
    }
}

TEST_F(BroadPhaseTest, RandomMapsUnderRandomKeysMatchThePlainPass) {
    std::mt19937 maps(7);
    Contacts all;
    for (int m = 0; m < 12; ++m) {
        const std::string text = randomMap(maps);
        SCOPED_TRACE("map " + std::to_string(m) + ":\n" + text);
        const World world(scratchFile("random" + std::to_string(m) + ".txt", text).c_str(),
                          {32, 32});
        RandomPlay play(100 + m);
        const Area area = around(world);
        Twins twins(Player(play.point(area.topLeft, area.size), {192, 192}),
                    Enemy(play.point(area.topLeft, area.size), {96, 96}));
        playAndCompare(twins, world, play, 1500, area);
        all.any += twins.contacts.any;
        all.touching += twins.contacts.touching;
    }
    EXPECT_GT(all.any, 5000);
    EXPECT_GT(all.touching, 200);
}

// The area the blocks' finite corners span, with the same room around; a
// fixed area where no corner is finite.
Area aroundCorners(const World& world) {
    glm::vec2 lo(kInf), hi(-kInf);
    for (const Object* block : world.objects)
        for (glm::vec2 corner : {block->position, block->position + block->size})
            if (std::isfinite(corner.x) && std::isfinite(corner.y)) {
                lo = glm::min(lo, corner);
                hi = glm::max(hi, corner);
            }
    if (lo.x > hi.x) return {{-200, -300}, {600, 600}};
    return {lo - glm::vec2(200, 300), hi - lo + glm::vec2(400, 300)};
}

TEST_F(BroadPhaseTest, OddBlockSizesMatchThePlainPass) {
    std::mt19937 maps(29);
    const std::string text = randomMap(maps);
    for (const OddSize& b : kOddBlockSizes) {
        SCOPED_TRACE(b.name);
        const World world(scratchFile("odd.txt", text).c_str(), b.size);
        RandomPlay play(300);
        const Area area = aroundCorners(world);
        Contacts all;
        for (int start = 0; start < 4; ++start) {
            Twins twins(Player(play.point(area.topLeft, area.size), {192, 192}),
                        Enemy(play.point(area.topLeft, area.size), {96, 96}));
            SCOPED_TRACE("start " + std::to_string(start));
            playAndCompare(twins, world, play, 400, area);
            all.any += twins.contacts.any;
        }
        EXPECT_GT(all.any, 100) << "met the blocks";
    }
}

// A column of blocks at x = 0 on rows 2 to 5, faces on whole pixels, so a box
// can be put exactly against each face, and blocks on row 0 at x = 0 and 158.4.
const char* const kColumn = "1 0 0 0 0 1\n0\n1\n1\n1\n1\n";

struct Place {
    const char* name;
    glm::vec2 player, enemy;
};

TEST_F(BroadPhaseTest, BoxesThatOnlyTouchABlockStillMeetIt) {
    const World world(scratchFile("column.txt", kColumn).c_str(), {32, 32});
    // The player's box is Position + (50, 50) to Position + (142, 192); the
    // enemy's spans 4 px about Position.x + 48 and Position.y + 50 to + 96.
    const Place places[] = {
        {"on top of the column", {-60, 64 - 192}, {-30, 64 - 96}},
        {"against the right face", {32 - 50, 100}, {32 + 2 - 48, 100}},
        {"against the left face", {-142, 100}, {-2 - 48, 100}},
        {"under the bottom face", {-60, 192 - 50}, {-30, 192 - 50}},
        {"corner to corner, top right", {32 - 50, 64 - 192}, {32 + 2 - 48, 64 - 96}},
        {"corner to corner, bottom left", {-142, 192 - 50}, {-2 - 48, 192 - 50}},
        {"under the block at the top right", {120, 32 - 50}, {120, 32 - 50}},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        // Moving, so every response shows in the speeds; a step of 0 s keeps
        // the boxes where they were placed.
        Player player(p.player, {192, 192});
        Enemy enemy(p.enemy, {96, 96});
        player.hSpeed = enemy.hSpeed = player.vSpeed = enemy.vSpeed = 50;
        Twins twins(player, enemy);
        twins.step({}, 0.0f, world);
        EXPECT_EQ(twins.differences(), "");
        EXPECT_GE(twins.contacts.touching, 2) << "both boxes only touch a block";
    }
}

// A block of 32 x 32 at top-left, of type 1, with the world's sheet.
Object* blockAt(const World& world, glm::vec2 topLeft) {
    return new Object(world.Sprite, topLeft, {32, 32}, 1);
}

TEST_F(BroadPhaseTest, BlocksAddedOrRemovedCountOnceReindexed) {
    World world(scratchFile("column.txt", kColumn).c_str(), {32, 32});
    // One block after the last row, then one above the first: out of the rows' order.
    const Place added[] = {
        {"on the block after the last row", {260, 400 - 192}, {270, 400 - 96}},
        {"on the block above the first row", {560, -200 - 192}, {570, -200 - 96}},
    };
    for (const Place& p : added) {
        SCOPED_TRACE(p.name);
        world.objects.push_back(blockAt(world, p.player + glm::vec2(40, 192)));
        world.reindex();
        Twins twins(Player(p.player, {192, 192}), Enemy(p.enemy, {96, 96}));
        twins.step({}, 1.0f / 60, world);
        EXPECT_EQ(twins.differences(), "");
        EXPECT_EQ(twins.gridPlayer->onGround, 1) << "landed on the new block";
        EXPECT_EQ(twins.gridEnemy->onGround, 1) << "landed on the new block";
    }
    // Back to the column's own blocks: the query hands out none past the end.
    world.objects.resize(6);
    world.reindex();
    const c2AABB everywhere = {{-kInf, -kInf}, {kInf, kInf}};
    std::size_t highest = 0;
    world.forEachTouching(everywhere, [&](std::size_t i) { highest = std::max(highest, i); });
    EXPECT_EQ(highest, 5u);
    Twins twins(Player({260, 400 - 192}, {192, 192}), Enemy({-30, 64 - 96}, {96, 96}));
    twins.step({}, 1.0f / 60, world);
    EXPECT_EQ(twins.differences(), "");
    EXPECT_EQ(twins.gridPlayer->onGround, 0) << "the removed block is gone";
    EXPECT_EQ(twins.gridEnemy->onGround, 1) << "the column is still there";
}

TEST_F(BroadPhaseTest, BlocksChangedWithoutReindexStopTheProgram) {
    // The child runs the test afresh: llvmpipe's threads make a bare fork unsafe.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    World world(scratchFile("column.txt", kColumn).c_str(), {32, 32});
    Player* player = new Player({-60, 64 - 192}, {192, 192});
    Enemy* enemy = new Enemy({-30, 64 - 96}, {96, 96});
    world.objects.push_back(blockAt(world, {300, 400}));
    EXPECT_DEATH(collisionPass(player, enemy, world),
                 "objects went from 6 to 7 blocks without a reindex\\(\\)");
    world.objects.resize(2);
    EXPECT_DEATH(collisionPass(player, enemy, world), "objects went from 6 to 2 blocks");
    // The plain path, for blocks the grid cannot hold, keeps the same contract.
    World odd(scratchFile("column.txt", kColumn).c_str(), {0, 0});
    odd.objects.pop_back();
    EXPECT_DEATH(collisionPass(player, enemy, odd), "objects went from 6 to 5 blocks");
}

// The grid's candidates for a box: how many, and whether any exist at all.
long candidates(const World& world, const c2AABB& box) {
    long n = 0;
    world.grid.forEachTouching(box, [&n](std::size_t) { ++n; });
    return n;
}

// Places for the characters far outside the shipped level, huge, infinite or NaN.
struct OddPlace {
    const char* name;
    glm::vec2 at;
    bool farOutside;  // a query from there finds nothing at all on the shipped level
};
const OddPlace kOddPlaces[] = {
    {"far right", {1e7f, 1500}, true},
    {"far above", {900, -1e7f}, true},
    {"far below, a fall for ever", {900, 1e9f}, true},
    {"far left", {-1e30f, 1500}, true},
    {"largest float", {FLT_MAX, FLT_MAX}, true},
    {"lowest float", {-FLT_MAX, -FLT_MAX}, true},
    {"x infinite", {kInf, 1500}, false},
    {"x minus infinite", {-kInf, 1500}, false},
    {"y infinite", {900, kInf}, false},
    {"x NaN", {kNaN, 1690}, false},
    {"y NaN", {900, kNaN}, false},
    {"both NaN", {kNaN, kNaN}, false},
};

// Steps the twins 30 times with no key held; each of the game's steps must
// allocate nothing and match the plain pass.
void stepStillAndCompare(Twins& twins, const World& world) {
    for (int k = 0; k < 30; ++k) {
        allocations = 0;
        countingAllocations = true;
        stepSimulation({}, 1.0f / 60, twins.gridPlayer, twins.gridEnemy, world);
        countingAllocations = false;
        EXPECT_EQ(allocations, 0) << "step " << k;
        plainStep({}, 1.0f / 60, twins.plainPlayer, twins.plainEnemy, world);
        ASSERT_EQ(twins.differences(), "") << "step " << k;
    }
}

TEST_F(BroadPhaseTest, FarHugeInfiniteAndNaNPlacesMatchAndNeverAllocate) {
    const World world("../terrainFile/terrain.txt", {32, 32});
    for (const OddPlace& p : kOddPlaces) {
        SCOPED_TRACE(p.name);
        Twins twins(Player(p.at, {192, 192}), Enemy(p.at, {96, 96}));
        stepStillAndCompare(twins, world);
        if (p.farOutside) {
            EXPECT_EQ(candidates(world, twins.gridPlayer->playerBody), 0);
            EXPECT_EQ(candidates(world, twins.gridEnemy->EnemyBody), 0);
        }
    }
}

// A block edited into the shipped level: where, how large, and whether a
// query for a box far from everything hands out every block: when the grid
// cannot hold it, so the world walks them all, or when it is so large that
// it reaches past every row and column.
struct OddBlock {
    const char* name;
    glm::vec2 at, size;
    bool everyBlock;
};
const float kRowTop = 48 * 32;  // a row of the level that the characters often meet
const OddBlock kOddBlocks[] = {
    {"far right along a row", {1e9f, kRowTop}, {32, 32}, false},
    {"farther right along a row", {1e30f, kRowTop}, {32, 32}, false},
    {"far left along a row", {-1e9f, kRowTop}, {32, 32}, false},
    {"far below, a row of its own", {900, 1e9f}, {32, 32}, false},
    {"far above, a row of its own", {900, -1e30f}, {32, 32}, false},
    {"huge, below the level", {900, 1e7f}, {1e30f, 1e30f}, true},
    {"beyond the grid's reach", {0x1p121f, kRowTop}, {32, 32}, true},
    {"largest float", {FLT_MAX, kRowTop}, {32, 32}, true},
    {"x infinite", {kInf, kRowTop}, {32, 32}, true},
    {"y minus infinite", {900, -kInf}, {32, 32}, true},
    {"x NaN", {kNaN, kRowTop}, {32, 32}, true},
    {"y NaN", {900, kNaN}, {32, 32}, true},
};

// Puts block into the list where the grid's row order takes it: after every
// block above it, and after those level with it that lie not right of it.
// Returns its index.
std::size_t insertInRowOrder(World& world, Object* block) {
    const auto at = std::find_if(world.objects.begin(), world.objects.end(), [&](const Object* b) {
        return b->position.y > block->position.y ||
               (b->position.y == block->position.y && b->position.x > block->position.x);
    });
    return std::size_t(world.objects.insert(at, block) - world.objects.begin());
}

// How many blocks the world's query hands out for a small box far from the
// level's: none when the grid answers, all when the world walks every block.
std::size_t handedOutFarAway(const World& world) {
    const c2AABB box = {{-5e6f, -5e6f}, {-5e6f + 10, -5e6f + 10}};
    std::size_t n = 0;
    world.forEachTouching(box, [&n](std::size_t) { ++n; });
    return n;
}

bool meets(const c2AABB& box, const Object& block) {
    c2Manifold m;
    c2AABBtoAABBManifold(box, block.objectBody, &m);
    return m.count > 0;
}

TEST_F(BroadPhaseTest, FarHugeInfiniteAndNaNBlocksMatchThePlainPass) {
    World world("../terrainFile/terrain.txt", {32, 32});
    const Area level = around(world);
    for (const OddBlock& b : kOddBlocks) {
        SCOPED_TRACE(b.name);
        const std::size_t index = insertInRowOrder(world, new Object(world.Sprite, b.at, b.size, 1));
        world.reindex();
        EXPECT_EQ(handedOutFarAway(world), b.everyBlock ? world.objects.size() : 0);
        // Dropped onto the block, then sent about the level, then to each odd place.
        Twins twins(Player(b.at + glm::vec2(-60, -193), {192, 192}),
                    Enemy(b.at + glm::vec2(-30, -97), {96, 96}));
        RandomPlay play(400);
        long metTheBlock = 0;
        for (int k = 0; k < 520; ++k) {
            if (k >= 120) play.poke(twins, level.topLeft, level.size);
            twins.step(play.keys(), play.dt(), world);
            ASSERT_EQ(twins.differences(), "") << "step " << k;
            const Object& block = *world.objects[index];
            metTheBlock += meets(twins.plainPlayer->playerBody, block) +
                           meets(twins.plainEnemy->EnemyBody, block);
        }
        EXPECT_GT(metTheBlock, 0);
        EXPECT_GT(twins.contacts.any, 200) << "met the level too";
        for (const OddPlace& p : kOddPlaces) {
            SCOPED_TRACE(p.name);
            Twins still(Player(p.at, {192, 192}), Enemy(p.at, {96, 96}));
            stepStillAndCompare(still, world);
        }
        world.objects.erase(world.objects.begin() + std::ptrdiff_t(index));
    }
}

// The bytes a reindex of world asks for, or -1 when it asked for more than limit.
long long reindexBytes(World& world, long long limit) {
    bytesLeft = limit;
    budgeting = true;
    bool refused = false;
    try {
        world.reindex();
    } catch (const std::bad_alloc&) {
        refused = true;
    }
    budgeting = false;
    return refused ? -1 : limit - bytesLeft;
}

TEST_F(BroadPhaseTest, AFarBlockCostsTheIndexNoMoreMemoryThanTheLevelDoes) {
    World world("../terrainFile/terrain.txt", {32, 32});
    const long long level = reindexBytes(world, 1LL << 40);
    ASSERT_GT(level, 0);
    for (const OddBlock& b : kOddBlocks) {
        if (!BlockGrid::canHold(Object(world.Sprite, b.at, b.size, 1))) continue;
        SCOPED_TRACE(b.name);
        const std::size_t index = insertInRowOrder(world, new Object(world.Sprite, b.at, b.size, 1));
        ASSERT_GE(reindexBytes(world, 2 * level), 0) << "asked for over twice the level's "
                                                     << level << " bytes";
        world.objects.erase(world.objects.begin() + std::ptrdiff_t(index));
        world.reindex();
    }
}

TEST_F(BroadPhaseTest, BlocksOfNoWidthOrHeightAreNotHeldYetCollideAsThePlainPass) {
    const OddSize sizes[] = {{"no width", {0, 32}}, {"no height", {32, 0}}, {"neither", {0, 0}}};
    for (const OddSize& s : sizes) {
        SCOPED_TRACE(s.name);
        World world(scratchFile("column.txt", kColumn).c_str(), {32, 32});
        // After the last row, so only its size keeps the grid from holding it.
        const glm::vec2 at(300, 400);
        world.objects.push_back(new Object(world.Sprite, at, s.size, 1));
        world.reindex();
        EXPECT_EQ(handedOutFarAway(world), world.objects.size()) << "every block walked";
        // Standing on it, their boxes' bottoms on its top and their middles
        // over it: the manifold finds the contact.
        Twins twins(Player(at + glm::vec2(s.size.x / 2 - 96, -192), {192, 192}),
                    Enemy(at + glm::vec2(s.size.x / 2 - 48, -96), {96, 96}));
        for (int k = 0; k < 10; ++k) {
            twins.step({}, 1.0f / 60, world);
            ASSERT_EQ(twins.differences(), "") << "step " << k;
        }
        EXPECT_GT(twins.gridPlayer->onGround, 0) << "landed on it";
        EXPECT_GT(twins.gridEnemy->onGround, 0) << "landed on it";
    }
}

TEST_F(BroadPhaseTest, AMissingMapQueriesNothing) {
    const World world(missingFile("terrain.txt").c_str(), {32, 32});
    const c2AABB everywhere = {{-kInf, -kInf}, {kInf, kInf}};
    EXPECT_EQ(candidates(world, everywhere), 0);
    Twins twins(Player({900, 1500}, {192, 192}), Enemy({kNaN, kNaN}, {96, 96}));
    twins.step({}, 0.1f, world);
    EXPECT_EQ(twins.differences(), "");
}

}  // namespace
