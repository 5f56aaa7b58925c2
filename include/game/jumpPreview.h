#pragma once
// The jump preview F2 shows: in the level, the path the explorer's feet would
// take for a jump started now (a standing one and one at full running speed
// in the way it faces), stepped as the frame is, and beside the tuning panel
// the figures the tuned values give at steps of kMaxStepTime (a 60 Hz
// frame's). Both come from the game's own step (jumpPath.h), redone only
// when what they depend on changed: the explorer's position, speeds and
// ground contact, the tuned values, the frame's step length (the paths) or the level's blocks
// where the paths' boxes went (the only ones a path's steps can meet).
// Hidden at start; while hidden it computes, draws and touches nothing.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include <imgui.h>

#include "game/jumpPath.h"
#include "logic/quadBatch.h"
#include "logic/texture.h"

class JumpPreview {
public:
    // The path's colours, 8-bit RGB: a light line on a dark edge reads on sky,
    // clouds and rock alike.
    static constexpr unsigned char lineColour[3] = {255, 236, 140};
    static constexpr unsigned char edgeColour[3] = {28, 22, 36};

    void toggle() { shown = !shown; }
    bool isShown() const { return shown; }

    // Brings paths and figures up to date for the explorer in level, stepped
    // as a frame of frameDt seconds is; a frame that steps nothing leaves
    // them as they are. The first call needs a current GL context.
    void follow(const Player& explorer, const Enemy& enemy, const World& level, float frameDt);
    // Draws both paths in world units with the sprite shader in use, the
    // camera's "view" set and "model" the identity.
    void draw();
    // The figures' panel, its top-left at place (panel coordinates).
    void showFigures(ImVec2 place) const;

    const JumpTrace& standing() const { return standingPath; }
    const JumpTrace& running() const { return runningPath; }
    const JumpFigures& figures() const { return shownFigures; }
    // The figures' panel's text, one figure a line, made when the figures change.
    const std::string& figuresText() const { return figureText; }
    // How many times follow has stepped the paths and the figures.
    int pathRuns() const { return pathCount; }
    int figureRuns() const { return figureCount; }

private:
    // What the figures depend on: the tuned values and the box's size.
    using Tuned = std::array<float, 10>;
    // What the paths depend on besides: the step length, the explorer's
    // place, speeds and contact, and which level they were stepped in.
    struct PathInputs {
        Tuned tuned;
        float step;
        std::array<float, 4> motion;
        std::array<int, 2> contact;
        const World* level;
        std::size_t blocks;
        bool operator==(const PathInputs& other) const;
    };

    // What the drawing shows of both paths, the standing one first: the
    // squares of the line's width each passes, and whether it ends on a landing.
    struct Drawn {
        std::array<std::vector<glm::vec2>, 2> squares;
        std::array<bool, 2> landed{};
        bool operator==(const Drawn& other) const {
            return squares == other.squares && landed == other.landed;
        }
    };

    bool shown = false;
    bool figuresKnown = false, pathsKnown = false, quadsStale = false;
    Tuned lastTuned{};
    PathInputs lastPath{};
    c2AABB swept{};              // around every box of the last paths
    std::size_t sweptPrint = 0;  // of the level's blocks there when they were stepped
    JumpTrace standingPath, runningPath;
    Drawn drawn;  // uploaded again only when it changes
    JumpFigures shownFigures;
    std::string figureText;
    int pathCount = 0, figureCount = 0;
    // Made on first use and kept until the process ends, as the game's GL objects are.
    World* ground = nullptr;  // the flat floor the figures are stepped on
    QuadBatch* quads = nullptr;
    Texture* colours = nullptr;  // the line's texel beside the edge's

    static Tuned tunedOf(const Player& explorer);
    static PathInputs pathInputsOf(const Tuned& tuned, float step, const Player& explorer,
                                   const World& level);
    // The box around the explorer's box at every point of both paths.
    c2AABB sweptBox(const Player& explorer) const;
    // What the drawing shows of the paths just stepped for explorer.
    Drawn drawnOf(const Player& explorer) const;
    // Both paths as dots of the edge, then dots of the line over them.
    std::vector<GLfloat> pathQuads() const;
    void makeDrawing();
};
