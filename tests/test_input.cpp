// Where input becomes the step's key state: key events and GLFW's held state
// through Keyboard (a tap between two polls, releases, the arrows, the switch
// keys), pad states built by hand through the pad mapping, OR-ed with the
// keyboard, a pad driving the explorer and one pulled out mid-press, the
// stick's dead zone by the lean that walks, pads plugged in at every joystick
// number as GLFW reports them to the game, and the frame loop's order, which
// must present the frame before it waits and leave no wait between the poll
// and the step. Two GLFW entry points are wrapped here (the game's own calls
// reach these first): the pad state, to plug in pads, and the buffer swap, to
// see when the frame is presented.

#include <dlfcn.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>

#include "game/frame.h"
#include "game/gamepad.h"
#include "game/game.h"
#include "game/keyboard.h"
#include "support/assembled_game.h"
#include "support/gl_context.h"
#include "support/scratch.h"

namespace {

// While set, the pads plugged in, by joystick number, in place of the real ones.
const std::map<int, GLFWgamepadstate>* pluggedPads = nullptr;
// While set, told of every buffer swap.
std::function<void()> onSwap;

}  // namespace

extern "C" int glfwGetGamepadState(int jid, GLFWgamepadstate* state) {
    static auto real = reinterpret_cast<int (*)(int, GLFWgamepadstate*)>(
        dlsym(RTLD_NEXT, "glfwGetGamepadState"));
    if (pluggedPads == nullptr) return real(jid, state);
    const auto pad = pluggedPads->find(jid);
    if (pad == pluggedPads->end()) return GLFW_FALSE;
    *state = pad->second;
    return GLFW_TRUE;
}

extern "C" void glfwSwapBuffers(GLFWwindow* window) {
    static auto real = reinterpret_cast<void (*)(GLFWwindow*)>(dlsym(RTLD_NEXT, "glfwSwapBuffers"));
    if (onSwap) onSwap();
    real(window);
}

namespace {

using Control = bool KeyState::*;

const Control Escape = &KeyState::escape, S = &KeyState::s, W = &KeyState::w,
              D = &KeyState::d, A = &KeyState::a, Shift = &KeyState::leftShift,
              Space = &KeyState::space;
const Control kAllControls[] = {Escape, S, W, D, A, Shift, Space};
const char* const kControlNames[] = {"escape", "s", "w", "d", "a", "leftShift", "space"};

KeyState held(std::initializer_list<Control> controls) {
    KeyState keys;
    for (Control control : controls) keys.*control = true;
    return keys;
}

// The controls held in keys, by name, for readable failures.
std::string shown(const KeyState& keys) {
    std::string names;
    for (int i = 0; i < 7; ++i)
        if (keys.*kAllControls[i])
            names += std::string(names.empty() ? "" : " ") + kControlNames[i];
    return names.empty() ? "none" : names;
}

// ---- Keyboard ------------------------------------------------------------

struct Event {
    int key, action, mods;
};

// One frame: the events one poll delivers, the keys GLFW holds after it, and
// the controls the read must give.
struct Frame {
    std::vector<Event> events;
    std::set<int> heldNow;
    KeyState expected;
};

struct KeyboardCase {
    const char* name;
    std::vector<Frame> frames;
};

Event press(int key, int mods = 0) { return {key, GLFW_PRESS, mods}; }
Event release(int key) { return {key, GLFW_RELEASE, 0}; }

TEST(Keyboard, ATapBetweenTwoPollsCountsForOneFrameAndAReleaseAtOnce) {
    const int space = GLFW_KEY_SPACE;
    const KeyboardCase cases[] = {
        {"a tap between two polls, then nothing",
         {{{press(space), release(space)}, {}, held({Space})}, {{}, {}, held({})}}},
        {"held across polls, then released: not held the frame after",
         {{{press(space)}, {space}, held({Space})},
          {{}, {space}, held({Space})},
          {{release(space)}, {}, held({})}}},
        {"released and pressed again within one poll: held",
         {{{press(space)}, {space}, held({Space})},
          {{release(space), press(space)}, {space}, held({Space})}}},
        {"two taps within one poll: one frame",
         {{{press(space), release(space), press(space), release(space)}, {}, held({Space})},
          {{}, {}, held({})}}},
        {"a tap of Escape quits",
         {{{press(GLFW_KEY_ESCAPE), release(GLFW_KEY_ESCAPE)}, {}, held({Escape})}}},
        {"repeats alone add nothing",
         {{{{space, GLFW_REPEAT, 0}}, {}, held({})}}},
        {"every key the step reads, tapped at once",
         {{{press(GLFW_KEY_S), release(GLFW_KEY_S), press(GLFW_KEY_W), release(GLFW_KEY_W),
            press(GLFW_KEY_D), release(GLFW_KEY_D), press(GLFW_KEY_A), release(GLFW_KEY_A),
            press(GLFW_KEY_LEFT_SHIFT), release(GLFW_KEY_LEFT_SHIFT)},
           {},
           held({S, W, D, A, Shift})}}},
        {"the arrows walk as D and A",
         {{{}, {GLFW_KEY_RIGHT}, held({D})},
          {{}, {GLFW_KEY_LEFT}, held({A})},
          {{press(GLFW_KEY_RIGHT), release(GLFW_KEY_RIGHT)}, {GLFW_KEY_A}, held({D, A})}}},
        {"keys outside GLFW's range and other keys are ignored",
         {{{press(GLFW_KEY_UNKNOWN), press(GLFW_KEY_LAST), press(GLFW_KEY_Q)}, {}, held({})}}},
    };
    for (const KeyboardCase& c : cases) {
        SCOPED_TRACE(c.name);
        Keyboard keyboard;
        for (std::size_t f = 0; f < c.frames.size(); ++f) {
            const Frame& frame = c.frames[f];
            for (const Event& e : frame.events) keyboard.note(e.key, e.action, e.mods);
            const KeyState keys =
                keyboard.read([&](int key) { return frame.heldNow.count(key) != 0; });
            EXPECT_EQ(shown(keys), shown(frame.expected)) << "frame " << f;
        }
    }
}

TEST(Keyboard, F11OrAltEnterPressedAsksForOneSwitch) {
    struct Case {
        const char* name;
        std::vector<Event> events;
        bool switches;
    };
    const Case cases[] = {
        {"F11 tapped", {press(GLFW_KEY_F11), release(GLFW_KEY_F11)}, true},
        {"Alt+Enter", {press(GLFW_KEY_ENTER, GLFW_MOD_ALT)}, true},
        {"Alt+keypad Enter", {press(GLFW_KEY_KP_ENTER, GLFW_MOD_ALT)}, true},
        {"Enter alone", {press(GLFW_KEY_ENTER)}, false},
        {"F11 released only", {release(GLFW_KEY_F11)}, false},
        {"F11 twice in one poll: one switch", {press(GLFW_KEY_F11), press(GLFW_KEY_F11)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Keyboard keyboard;
        for (const Event& e : c.events) keyboard.note(e.key, e.action, e.mods);
        EXPECT_EQ(keyboard.takeSwitchRequest(), c.switches);
        EXPECT_FALSE(keyboard.takeSwitchRequest()) << "a request is taken once";
    }
}

// ---- Pads ----------------------------------------------------------------

// A pad at rest: no button down, every axis centred (triggers too).
GLFWgamepadstate restingPad() {
    GLFWgamepadstate pad;
    for (unsigned char& button : pad.buttons) button = GLFW_RELEASE;
    for (float& axis : pad.axes) axis = 0.0f;
    return pad;
}

GLFWgamepadstate padWith(std::initializer_list<int> buttons, float x = 0, float y = 0) {
    GLFWgamepadstate pad = restingPad();
    for (int button : buttons) pad.buttons[button] = GLFW_PRESS;
    pad.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = x;
    pad.axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = y;
    return pad;
}

struct PadCase {
    const char* name;
    KeyState keyboard;
    std::vector<GLFWgamepadstate> pads;
    KeyState expected;
};

TEST(Gamepad, PadStatesGiveTheKeyboardsControlsOredWithTheKeys) {
    const float edge = kStickDeadZone, past = std::nextafter(kStickDeadZone, 1.0f);
    const PadCase cases[] = {
        {"no pad", {}, {}, held({})},
        {"a pad at rest", {}, {restingPad()}, held({})},
        {"stick right at the dead zone's edge", {}, {padWith({}, edge)}, held({})},
        {"stick right just past it", {}, {padWith({}, past)}, held({D})},
        {"stick left at the edge", {}, {padWith({}, -edge)}, held({})},
        {"stick left just past it", {}, {padWith({}, -past)}, held({A})},
        {"stick down at the edge", {}, {padWith({}, 0, edge)}, held({})},
        {"stick down just past it", {}, {padWith({}, 0, past)}, held({S})},
        {"stick up just past it", {}, {padWith({}, 0, -past)}, held({W})},
        {"stick fully diagonal", {}, {padWith({}, 1, -1)}, held({D, W})},
        {"the right stick and the triggers steer nothing", {}, {[] {
             GLFWgamepadstate pad = restingPad();
             pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_X] = pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_Y] = 1;
             pad.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] = 1;
             pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = 1;
             return pad;
         }()},
         held({})},
        {"d-pad", {},
         {padWith({GLFW_GAMEPAD_BUTTON_DPAD_LEFT, GLFW_GAMEPAD_BUTTON_DPAD_RIGHT,
                   GLFW_GAMEPAD_BUTTON_DPAD_UP, GLFW_GAMEPAD_BUTTON_DPAD_DOWN})},
         held({A, D, W, S})},
        {"stick left against d-pad right: both, so right wins in the step", {},
         {padWith({GLFW_GAMEPAD_BUTTON_DPAD_RIGHT}, -1)}, held({A, D})},
        {"d-pad up with the stick centred", {}, {padWith({GLFW_GAMEPAD_BUTTON_DPAD_UP})},
         held({W})},
        {"south button jumps", {}, {padWith({GLFW_GAMEPAD_BUTTON_A})}, held({Space})},
        {"west button runs", {}, {padWith({GLFW_GAMEPAD_BUTTON_X})}, held({Shift})},
        {"right shoulder runs", {}, {padWith({GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER})}, held({Shift})},
        {"east, north, left shoulder, guide and thumbs do nothing", {},
         {padWith({GLFW_GAMEPAD_BUTTON_B, GLFW_GAMEPAD_BUTTON_Y, GLFW_GAMEPAD_BUTTON_LEFT_BUMPER,
                   GLFW_GAMEPAD_BUTTON_GUIDE, GLFW_GAMEPAD_BUTTON_LEFT_THUMB,
                   GLFW_GAMEPAD_BUTTON_RIGHT_THUMB})},
         held({})},
        {"Back alone does not quit", {}, {padWith({GLFW_GAMEPAD_BUTTON_BACK})}, held({})},
        {"Start alone does not quit", {}, {padWith({GLFW_GAMEPAD_BUTTON_START})}, held({})},
        {"Back and Start together quit", {},
         {padWith({GLFW_GAMEPAD_BUTTON_BACK, GLFW_GAMEPAD_BUTTON_START})}, held({Escape})},
        {"Back on one pad and Start on another do not quit", {},
         {padWith({GLFW_GAMEPAD_BUTTON_BACK}), padWith({GLFW_GAMEPAD_BUTTON_START})}, held({})},
        {"two pads add up", {},
         {padWith({GLFW_GAMEPAD_BUTTON_DPAD_LEFT}), padWith({GLFW_GAMEPAD_BUTTON_A})},
         held({A, Space})},
        {"keyboard D against a pad's stick left", held({D}), {padWith({}, -1)}, held({D, A})},
        {"every keyboard key stays with no pad", held({Escape, S, W, D, A, Shift, Space}), {},
         held({Escape, S, W, D, A, Shift, Space})},
        {"every keyboard key stays beside a pad at rest", held({Escape, S, W, D, A, Shift, Space}),
         {restingPad()}, held({Escape, S, W, D, A, Shift, Space})},
        {"keyboard Space and the south button", held({Space}), {padWith({GLFW_GAMEPAD_BUTTON_A})},
         held({Space})},
    };
    for (const PadCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown(withPads(c.keyboard, c.pads)), shown(c.expected));
    }
}

// 40 columns of floor on row 10 (top at y = 320).
std::string floorMap() {
    std::string map;
    for (int i = 0; i <= 10; ++i) {
        for (int j = 0; j < 40; ++j) map += i == 10 ? "1 " : "0 ";
        map += "\n";
    }
    return map;
}

class PadStepTest : public GLTest {
protected:
    Player* player = new Player({500, 128}, {192, 192});  // standing on the floor
    Enemy* enemy = new Enemy({100, 2100}, {96, 96});
    World* world = new World(scratchFile("floor.txt", floorMap()).c_str(), {32, 32});

    // One 60 Hz frame with the keyboard idle and these pads connected.
    void frame(const std::vector<GLFWgamepadstate>& pads) {
        simulateFrame(withPads({}, pads), 1.0f / 60, player, enemy, *world);
    }
};

TEST_F(PadStepTest, APadWalksRunsAndJumpsTheExplorerAndAPulledPadLeavesNothingOn) {
    for (int k = 0; k < 30 && player->onGround == 0; ++k) frame({});
    ASSERT_NE(player->onGround, 0) << "the explorer never stood on the floor";
    const float startX = player->Position.x;
    // The stick leaned right with the west button held: running right.
    for (int k = 0; k < 30; ++k) frame({padWith({GLFW_GAMEPAD_BUTTON_X}, 0.9f)});
    EXPECT_EQ(player->direction, 1);
    EXPECT_EQ(player->maxSpeed, player->maxRunningSpeed);
    EXPECT_GT(player->hSpeed, player->maxWalkingSpeed);
    EXPECT_GT(player->Position.x, startX);
    // The south button jumps.
    frame({padWith({GLFW_GAMEPAD_BUTTON_A}, 0.9f)});
    EXPECT_LT(player->vSpeed, 0) << "the south button did not jump";
    // Pulled out mid-run: the next frames see no pad, and the explorer slows
    // down to a stop at the walking limit as with every key let go.
    for (int k = 0; k < 120; ++k) frame({});
    EXPECT_EQ(player->hSpeed, 0);
    EXPECT_EQ(player->maxSpeed, player->maxWalkingSpeed);
    EXPECT_NE(player->onGround, 0) << "landed after the jump, no jump held on";
}

// The sign of a speed: -1, 0 or 1.
int sign(float speed) { return (speed > 0) - (speed < 0); }

TEST_F(PadStepTest, AStickLeaningHalfWayOrLessWalksNobody) {
    const struct {
        float x, y;
        int playerAcross, enemyAcross, enemyDown;  // the signs of the speeds one frame gives
    } cases[] = {
        {0.25f, 0, 0, 0, 0},     {0.49f, 0, 0, 0, 0},      {0.5f, 0, 0, 0, 0},
        {-0.3f, 0, 0, 0, 0},     {-0.5f, 0, 0, 0, 0},      {0, 0.49f, 0, 0, 0},
        {0, -0.5f, 0, 0, 0},     {0.45f, -0.45f, 0, 0, 0}, {0.51f, 0, 1, 1, 0},
        {0.75f, 0, 1, 1, 0},     {1, 0, 1, 1, 0},          {-0.51f, 0, -1, -1, 0},
        {0, 0.51f, 0, 0, 1},     {0, -0.75f, 0, 0, -1},    {0.6f, 0.6f, 1, 1, 1},
    };
    for (int k = 0; k < 30 && player->onGround == 0; ++k) frame({});
    ASSERT_NE(player->onGround, 0) << "the explorer never stood on the floor";
    for (const auto& c : cases) {
        SCOPED_TRACE("stick at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        player->hSpeed = enemy->hSpeed = enemy->vSpeed = 0;
        frame({padWith({}, c.x, c.y)});
        EXPECT_EQ(sign(player->hSpeed), c.playerAcross);
        EXPECT_EQ(sign(enemy->hSpeed), c.enemyAcross);
        EXPECT_EQ(sign(enemy->vSpeed), c.enemyDown);
    }
}

// ---- The frame loop's order ----------------------------------------------

// One game, assembled as the entry point assembles it.
Game& theGame() {
    static Game* game = newAssembledGame(1920, 1080);
    if (!game->ok()) {
        ADD_FAILURE() << "no game window (is DISPLAY set?)";
        std::exit(1);
    }
    return *game;
}

// Pads as GLFW reports them to the game's step, plugged in at each joystick
// number alone, the first and the last included, and several at once.
TEST(PluggedPads, EveryPadConnectedCountsWhateverItsNumber) {
    Game& game = theGame();
    const GLFWgamepadstate right = padWith({GLFW_GAMEPAD_BUTTON_DPAD_RIGHT});
    const GLFWgamepadstate left = padWith({}, -1.0f);
    const GLFWgamepadstate jump = padWith({GLFW_GAMEPAD_BUTTON_A});
    const struct {
        const char* name;
        std::map<int, GLFWgamepadstate> pads;
        int direction;     // the explorer's after the frame
        bool jumps;
    } cases[] = {
        {"none", {}, 0, false},
        {"the first alone", {{GLFW_JOYSTICK_1, right}}, 1, false},
        {"the second alone", {{GLFW_JOYSTICK_2, left}}, -1, false},
        {"the ninth alone", {{GLFW_JOYSTICK_9, right}}, 1, false},
        {"the last alone", {{GLFW_JOYSTICK_LAST, left}}, -1, false},
        {"the first and the last", {{GLFW_JOYSTICK_1, jump}, {GLFW_JOYSTICK_LAST, right}}, 1, true},
        {"the last and another", {{GLFW_JOYSTICK_5, left}, {GLFW_JOYSTICK_LAST, jump}}, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Far from every block, standing still, just landed so that a jump may fire.
        game.player->Position = {-100000, -100000};
        game.player->hSpeed = game.player->vSpeed = 0;
        game.player->direction = 0;
        game.player->onGround = 1;
        pluggedPads = &c.pads;
        game.handleEvents(1.0f / 120);
        pluggedPads = nullptr;
        EXPECT_EQ(game.player->direction, c.direction);
        EXPECT_EQ(sign(game.player->hSpeed), c.direction);
        EXPECT_EQ(game.player->vSpeed < 0, c.jumps);
    }
}

TEST(FrameLoop, ThePacersWaitComesBeforeThePollNeverBetweenItAndTheStep) {
    Game& game = theGame();
    // Far from every block and falling, so each step moves the explorer.
    game.player->Position = {-100000, -100000};
    game.player->vSpeed = 100;
    std::vector<std::string> calls;
    float lastY = game.player->Position.y;
    // Notes a step whenever the explorer has moved since the last call.
    auto note = [&](const std::string& call) {
        if (game.player->Position.y != lastY) calls.push_back("step");
        lastY = game.player->Position.y;
        calls.push_back(call);
    };
    // A pacer on a clock that only its own sleeps advance, so it sleeps every frame.
    double now = 0;
    FramePacer pacer(1.0 / 60, [&] { return now; }, [&](double seconds) {
        note("sleep");
        now += seconds;
    });
    onSwap = [&] { note("swap"); };
    int polls = 0;
    runLoop(game, pacer, [&] {
        glfwPollEvents();
        note("poll");
        if (++polls == 3) glfwSetWindowShouldClose(game.getWindow(), 1);
    });
    onSwap = nullptr;
    glfwSetWindowShouldClose(game.getWindow(), 0);
    // The frame is presented as soon as it is drawn: the wait comes after the swap.
    const std::vector<std::string> expected = {"step", "swap", "poll",  // the pacer's first frame
                                               "step", "swap", "sleep", "poll",
                                               "step", "swap", "sleep", "poll"};
    EXPECT_EQ(calls, expected);
}

}  // namespace
