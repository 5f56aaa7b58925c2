// Days of play step like the first minute. The frame clock, both animation
// clocks and the sky's drift, started 1, 4 and 30 days late, against a fresh
// start; and each against the plain float clock it replaced, kept here as the
// reference, over a fresh start of minutes with the same frame times.

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "background.h"
#include "character.h"
#include "game/frame.h"
#include "game/simulation.h"
#include "support/characters.h"
#include "support/gl_context.h"
#include "support/scratch.h"

namespace {

const double kDay = 86400;
const double kDaysLate[] = {1, 4, 30};
const double kStartUp = 1.25;  // GLFW's clock at the first frame's reading

// ---- The plain clocks, one float each and never wrapped.

// The frame clock with its readings rounded to float before the difference.
float plainFrameTime(float& oldTime, double now) {
    const float newTime = float(now);
    float deltaTime = newTime - oldTime;
    if (deltaTime > kFrameTimeCap) deltaTime = kFrameTimeCap;
    oldTime = newTime;
    return deltaTime;
}

// The animation clock as one running sum of speed * dt; the frame it picks.
struct PlainAnimation {
    float animTime = 0;
    float animSpeed = 0;
    int show(Strip strip, float dt) {
        if (strip.animSpeed >= 0) animSpeed = strip.animSpeed;  // < 0: the jump keeps it
        animTime = animTime + animSpeed * dt;
        return strip.first + int(animTime) % strip.numTiles;
    }
};

// ---- Frame times.

// GLFW readings on a grid of 2^-15 s (31 us). A float holds every one below
// 512 s exactly, so over a fresh start of minutes the plain clock rounds
// nothing and the two clocks must agree bit for bit; a double holds them
// exactly for years.
const double kGrid = 1.0 / 32768;

// The clock's readings from kStartUp on for seconds: steady 60 Hz frames
// (seed 0) or seeded ones of 8 to 34 ms with a stall of 0.12 to 0.25 s now
// and then, beyond the cap.
std::vector<double> readings(unsigned seed, double seconds) {
    std::mt19937 random(seed);
    std::vector<double> out;
    for (double t = kStartUp; t < kStartUp + seconds;) {
        out.push_back(t);
        long ticks = 546;  // 16.66 ms
        if (seed != 0)
            ticks = random() % 40 == 0 ? 4000 + long(random() % 4000) : 262 + long(random() % 850);
        t += double(ticks) * kGrid;
    }
    return out;
}

// The steps frameTime gives for these readings offset by late seconds,
// counted as the game counts them from a clock reading 0.
std::vector<float> stepsOf(const std::vector<double>& clock, double late) {
    double oldTime = 0;
    std::vector<float> steps;
    for (double t : clock) steps.push_back(frameTime(oldTime, late + t));
    return steps;
}

// Frame times for seconds of play: steady 1/60 s (seed 0) or as a busy
// desktop gives them, 1/300 to 1/20 s.
std::vector<float> frameSteps(unsigned seed, double seconds) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> busy(1.0f / 300, 1.0f / 20);
    std::vector<float> steps;
    for (double t = 0; t < seconds; t += steps.back())
        steps.push_back(seed == 0 ? 1.0f / 60 : busy(random));
    return steps;
}

// Whether the fields the animation writes differ: clock, speed, strip, frame.
template <class Character>
bool animationDiffers(const Character& a, const Character& b) {
    return !sameBits(a.animTime, b.animTime) || !sameBits(a.animSpeed, b.animSpeed) ||
           a.numTiles != b.numTiles || a.index != b.index || !sameBits(a.spriteUVs, b.spriteUVs);
}

class UptimeTest : public GLTest {};

// ---- The frame clock.

TEST_F(UptimeTest, FrameStepsOfAFreshStartAreThePlainClocksBitForBit) {
    for (unsigned seed : {0u, 1u, 2u, 3u}) {
        const std::vector<double> clock = readings(seed, 300);
        const std::vector<float> steps = stepsOf(clock, 0);
        float plainOld = 0;
        for (std::size_t k = 0; k < clock.size(); ++k) {
            const float plain = plainFrameTime(plainOld, clock[k]);
            ASSERT_TRUE(sameBits(steps[k], plain))
                << "seed " << seed << ", frame " << k << ": " << steps[k] << " s, plain " << plain;
        }
    }
}

// A 150-block floor to walk on, 12 rows down, with open sky above it.
std::string floorMap() {
    std::string map;
    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 150; ++j) map += i == 11 ? "1 " : "0 ";
        map += "\n";
    }
    return map;
}

struct Walk {
    Player player;
    Enemy enemy;
};

// Start's characters with D held over the frames of these steps.
Walk walk(Walk w, const World& floor, const std::vector<float>& steps) {
    Player* player = &w.player;
    Enemy* enemy = &w.enemy;
    KeyState keys;
    keys.d = true;
    for (float dt : steps) simulateFrame(keys, dt, player, enemy, floor);
    return w;
}

TEST_F(UptimeTest, DaysLateTheClockStepsAndTheExplorerWalksAsOnAFreshStart) {
    const std::string map = scratchFile("floor.txt", floorMap());
    const World floor(map.c_str(), {32, 32});
    ASSERT_EQ(floor.objects.size(), 150u);
    const Walk start{Player({100, 100}, {192, 192}), Enemy({100, 200}, {96, 96})};
    for (unsigned seed : {0u, 1u}) {
        const std::vector<double> clock = readings(seed, 5);
        const std::vector<float> fresh = stepsOf(clock, 0);
        const Walk freshWalk = walk(start, floor, fresh);
        const float walked = freshWalk.player.Position.x - 100;
        ASSERT_GT(walked, 1000) << "the explorer did not walk";
        for (double days : kDaysLate) {
            const std::string at =
                "seed " + std::to_string(seed) + ", " + std::to_string(days) + " days late";
            SCOPED_TRACE(at);
            const std::vector<float> late = stepsOf(clock, days * kDay);
            for (std::size_t k = 0; k < fresh.size(); ++k)
                ASSERT_TRUE(sameBits(late[k], fresh[k])) << "frame " << k << ": " << late[k];
            const Walk lateWalk = walk(start, floor, late);
            EXPECT_EQ(differingFields(lateWalk.player, freshWalk.player), "");
            EXPECT_EQ(differingFields(lateWalk.enemy, freshWalk.enemy), "");
            // What the plain float clock made of the same frames, for the record.
            float plainOld = 0;
            std::vector<float> plain;
            for (double t : clock) plain.push_back(plainFrameTime(plainOld, days * kDay + t));
            std::cout << at << ": walked " << walked << " px in 5 s; with the float clock "
                      << walk(start, floor, plain).player.Position.x - 100 << " px\n";
        }
    }
}

// ---- The animation clocks.

// A character's strips by state, for the plain clock; the jump (speed -1)
// shows one frame and runs on at the last ground strip's speed.
struct Strips {
    std::vector<int> states;
    std::vector<Strip> strips;
};
const Strips kPlayerStrips{{Player::IDLE, Player::WALK, Player::RUN, Player::JUMP},
                           {{6, 4.0f, 50}, {8, 6.5f, 40}, {14, 12.0f, 80}, {1, -1.0f, 113}}};
const Strips kEnemyStrips{{Enemy::IDLE, Enemy::WALK, Enemy::RUN},
                          {{8, 12.0f, 16}, {4, 12.0f, 0}, {16, 12.0f, 4}}};

// Frame steps of whole 1/1024 s: every product speed * dt and every sum of
// them below 8192 frames is then exact in float, on either clock, so the
// wrap alone can make a difference. Steady 17/1024 s (seed 0) or 4 to 100 ms.
std::vector<float> exactSteps(unsigned seed, double seconds) {
    std::mt19937 random(seed);
    std::vector<float> steps;
    for (double t = 0; t < seconds;) {
        const int ticks = seed == 0 ? 17 : 4 + int(random() % 97);
        steps.push_back(float(ticks) / 1024);
        t += steps.back();
    }
    return steps;
}

// Five minutes of states held for seeded runs of frames, each step against
// the plain clock: the same frame, rectangle, strip and speed, and a clock
// that differs from the plain one by whole cycles only. Returns how many
// steps found the plain clock past a cycle, where the wrap came in.
template <class Character>
int againstPlainClock(Character& c, const Strips& strips, unsigned seed) {
    c.vSpeed = 0;  // the jump shows phase frame 113
    std::mt19937 random(seed + 100);
    PlainAnimation plain;
    int wrapped = 0;
    std::size_t which = 0;
    int held = 0;
    const std::vector<float> steps = exactSteps(seed, 300);
    for (std::size_t k = 0; k < steps.size(); ++k, --held) {
        if (held <= 0) {
            which = random() % strips.states.size();
            held = 1 + int(random() % 240);
        }
        c.state = strips.states[which];
        c.animSprite(steps[k]);
        const int index = plain.show(strips.strips[which], steps[k]);
        const std::string at = "seed " + std::to_string(seed) + ", step " + std::to_string(k);
        EXPECT_EQ(c.index, index) << at;
        EXPECT_TRUE(sameBits(c.spriteUVs, c.spriteSheet->getUVs(index))) << at;
        EXPECT_EQ(c.numTiles, strips.strips[which].numTiles) << at;
        EXPECT_TRUE(sameBits(c.animSpeed, plain.animSpeed)) << at;
        const float cycle = float(Character::animCycle);
        EXPECT_TRUE(sameBits(std::fmod(c.animTime, cycle), std::fmod(plain.animTime, cycle)))
            << at;
        EXPECT_LT(c.animTime, cycle + 12 * 0.1f) << at;
        wrapped += plain.animTime >= cycle;
        if (testing::Test::HasFailure()) break;
    }
    return wrapped;
}

TEST_F(UptimeTest, AnimationFramesOfAFreshStartAreThePlainClocksBitForBit) {
    for (unsigned seed : {0u, 1u, 2u}) {
        Player player({900, 1500}, {192, 192});
        EXPECT_GT(againstPlainClock(player, kPlayerStrips, seed), 1000);
        Enemy enemy({100, 2100}, {96, 96});
        EXPECT_GT(againstPlainClock(enemy, kEnemyStrips, seed), 1000);
    }
}

// Copies of made, one with its clock at start, over these steps in state:
// at every step the animation's fields against the fresh copy's.
template <class Character>
void lateAgainstFresh(const Character& made, int state, double start,
                      const std::vector<float>& steps) {
    Character late = made, fresh = made;
    late.animTime = float(start);
    ASSERT_EQ(double(late.animTime), start) << "not a float";
    late.state = fresh.state = state;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        late.animSprite(steps[k]);
        fresh.animSprite(steps[k]);
        ASSERT_FALSE(animationDiffers(late, fresh))
            << "step " << k << ": clock at " << late.animTime << ", fresh " << fresh.animTime;
    }
}

// Whole cycles of the clock nearest to days of frames at speed.
double wholeCyclesOf(double days, float speed, int cycle) {
    return cycle * std::round(days * kDay * speed / cycle);
}

TEST_F(UptimeTest, DaysLateTheAnimationShowsTheFreshStartsFrames) {
    struct Case {
        int state;
        float speed;
    };
    const Player player({900, 1500}, {192, 192});
    const Enemy enemy({100, 2100}, {96, 96});
    for (unsigned seed : {0u, 1u}) {
        const std::vector<float> steps = frameSteps(seed, 5);
        for (double days : kDaysLate) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(days) +
                         " days late");
            for (Case c : {Case{Player::IDLE, 4}, Case{Player::WALK, 6.5f}, Case{Player::RUN, 12}})
                lateAgainstFresh(player, c.state, wholeCyclesOf(days, c.speed, Player::animCycle),
                                 steps);
            for (int state : {Enemy::IDLE, Enemy::WALK, Enemy::RUN})
                lateAgainstFresh(enemy, state, wholeCyclesOf(days, 12, Enemy::animCycle), steps);
        }
    }
}

// From a clock at start, each of 5 s of steps advances it by its own
// speed * dt as a sum below 256 rounds it (half of 2^-16), as in the first
// minute, and the frames change as often as the fresh start's.
template <class Character>
void advancesLikeAFreshClock(Character& c, int state, float start,
                             const std::vector<float>& steps) {
    c.state = state;
    c.animTime = start;
    int changes = 0, freshChanges = 0;
    float freshClock = 0;
    int before = -1, freshBefore = 0;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const double from = std::fmod(double(c.animTime), double(Character::animCycle));
        c.animSprite(steps[k]);
        const double step = double(c.animSpeed * steps[k]);
        ASSERT_NEAR(double(c.animTime) - from, step, std::ldexp(1.0, -17)) << "step " << k;
        changes += before >= 0 && c.index != before;
        before = c.index;
        freshClock += c.animSpeed * steps[k];
        freshChanges += int(freshClock) != freshBefore;
        freshBefore = int(freshClock);
    }
    EXPECT_NEAR(changes, freshChanges, 1);
}

TEST_F(UptimeTest, DaysLateFromAnyPlaceOfTheCycleTheClockAdvancesAsInTheFirstMinute) {
    Player player({900, 1500}, {192, 192});
    Enemy enemy({100, 2100}, {96, 96});
    for (unsigned seed : {0u, 1u}) {
        const std::vector<float> steps = frameSteps(seed, 5);
        for (double days : kDaysLate) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(days) +
                         " days late");
            advancesLikeAFreshClock(player, Player::WALK, float(days * kDay * 6.5), steps);
            advancesLikeAFreshClock(enemy, Enemy::RUN, float(days * kDay * 12), steps);
        }
    }
}

// ---- The sky.

const int W = 1920, H = 1080;

class UptimeSkyTest : public GLTest {
protected:
    OffscreenTarget target{W, H};
    Shader shader = useSpriteShader(W, H);
    SpriteRenderer renderer{shader};
    const SkyView view{{0, 0}, {float(W), float(H)}};
    const SkyView nowhere{{0, -1e6f}, {1, 1}};  // drifts the sky and draws none of it

    static std::vector<Cloud*> scattered(unsigned seed) {
        srand(seed);
        testing::internal::CaptureStdout();
        std::vector<Cloud*> clouds = Background::scatterClouds();
        testing::internal::GetCapturedStdout();
        return clouds;
    }

    // The sky as it stands, drawn over the sky colour and read back.
    std::vector<unsigned char> drawn(Background& sky) {
        target.clear({89, 178, 255, 255});
        sky.drawBackground(renderer, 0.0f, view);
        return readFramebuffer(W, H);
    }
};

TEST_F(UptimeSkyTest, DaysLateTheSkyDriftsAndDrawsAsOnAFreshStart) {
    testing::internal::CaptureStdout();
    Background fresh, late;
    testing::internal::GetCapturedStdout();
    const std::vector<float> steps = frameSteps(3, 5);
    for (double days : kDaysLate) {
        SCOPED_TRACE(std::to_string(days) + " days late");
        fresh.clouds = scattered(7);
        late.clouds = scattered(7);
        ASSERT_GT(fresh.clouds[0]->Sprite.Width, 0u) << "no cloud sheet: run from the build folder";
        // Each cloud where days of drift take it, to the nearest whole period.
        int moving = 0;
        for (Cloud* c : late.clouds) {
            const double periods = std::round(c->speed * days * kDay / Background::skyPeriod);
            const double x = c->pos.x + periods * Background::skyPeriod;
            c->pos.x = float(x);
            ASSERT_EQ(double(c->pos.x), x) << "not a float";
            moving += c->speed > 0;
        }
        ASSERT_GT(moving, 20);
        for (std::size_t k = 0; k < steps.size(); ++k) {
            fresh.drawBackground(renderer, steps[k], nowhere);
            late.drawBackground(renderer, steps[k], nowhere);
            for (std::size_t i = 0; i < fresh.clouds.size(); ++i)
                ASSERT_TRUE(sameBits(late.clouds[i]->pos, fresh.clouds[i]->pos))
                    << "cloud " << i << " at frame " << k << ": " << late.clouds[i]->pos.x
                    << ", fresh " << fresh.clouds[i]->pos.x;
        }
        EXPECT_EQ(differingPixels(drawn(late), drawn(fresh)), 0);
    }
}

// Each cloud of the game's sky against the plain drift, one float sum never
// wrapped, over minutes of frames: the same bits until the drift after the
// one that takes the plain sum past the scatter's span (-500, 3500]; from
// then on both hold the same place less whole periods, each rounded at its
// own magnitude, so what stays exact is that each drift adds speed * dt, a
// whole number of periods aside, as a sum below 4096 rounds it (half of
// 2^-12), however long the sky has run.
TEST_F(UptimeSkyTest, FreshSkyDriftsAsThePlainSumUntilItWrapsAndAsFinelyAfter) {
    testing::internal::CaptureStdout();
    Background sky;
    testing::internal::GetCapturedStdout();
    for (unsigned seed : {0u, 1u}) {
        sky.clouds = scattered(11 + seed);
        std::vector<float> plain;
        for (const Cloud* c : sky.clouds) plain.push_back(c->pos.x);
        std::vector<bool> passed(plain.size(), false);
        int wrapped = 0;
        const std::vector<float> steps = frameSteps(seed, 5 * 60);
        std::vector<float> before(plain.size());
        for (std::size_t k = 0; k < steps.size(); ++k) {
            for (std::size_t i = 0; i < plain.size(); ++i) before[i] = sky.clouds[i]->pos.x;
            sky.drawBackground(renderer, steps[k], nowhere);
            for (std::size_t i = 0; i < plain.size(); ++i) {
                const Cloud& c = *sky.clouds[i];
                const std::string at = "seed " + std::to_string(seed) + ", cloud " +
                                       std::to_string(i) + ", frame " + std::to_string(k);
                if (!passed[i] && plain[i] > 3500) {
                    passed[i] = true;
                    ++wrapped;
                }
                plain[i] = c.speed * steps[k] + plain[i];
                if (!passed[i]) ASSERT_TRUE(sameBits(c.pos.x, plain[i])) << at;
                ASSERT_GT(c.pos.x, -500) << at;
                ASSERT_LE(c.pos.x, 3500 + c.speed * steps[k]) << at;
                const double moved = double(c.pos.x) - double(before[i]);
                const double period = Background::skyPeriod;
                ASSERT_NEAR(moved - period * std::round(moved / period), double(c.speed * steps[k]),
                            std::ldexp(1.0, -13)) << at;
            }
        }
        EXPECT_GT(wrapped, 0) << "no cloud came round in the time";
    }
}

}  // namespace
