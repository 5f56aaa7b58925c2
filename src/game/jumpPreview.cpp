#include "game/jumpPreview.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "logic/quad.h"

namespace {

// Widths in world pixels: the dark edge around the light line.
const float kEdgeWidth = 6.0f;
const float kLineWidth = 2.0f;
// The landing mark, a bar across the path's end.
const glm::vec2 kEdgeMark(18.0f, 6.0f);
const glm::vec2 kLineMark(14.0f, 2.0f);
// The middle of each texel of the two-texel texture, where every corner samples.
const glm::vec2 kLineTexel(0.25f, 0.5f);
const glm::vec2 kEdgeTexel(0.75f, 0.5f);

template <class T, std::size_t N>
bool sameBits(const std::array<T, N>& a, const std::array<T, N>& b) {
    return std::memcmp(a.data(), b.data(), sizeof(T) * N) == 0;
}

// Room around the paths' boxes, so a block put right beside one counts too.
const float kSweptMargin = 64.0f;

// A fingerprint of the blocks that can touch box, by index, place, size and
// covered faces, so a level replaced by another of as many blocks, or one
// edited there, is told apart.
std::size_t blockPrint(const World& level, const c2AABB& box) {
    std::size_t print = 1469598103934665603ull;
    auto mix = [&print](std::uint32_t word) { print = (print ^ word) * 1099511628211ull; };
    auto bits = [](float value) {
        std::uint32_t word;
        std::memcpy(&word, &value, sizeof word);
        return word;
    };
    level.forEachTouching(box, [&](std::size_t i) {
        const Object& block = *level.objects[i];
        mix(std::uint32_t(i));
        for (float value : {block.position.x, block.position.y, block.size.x, block.size.y})
            mix(bits(value));
        mix(block.coveredFaces);
    });
    return print;
}

glm::vec2 nearestPixel(glm::vec2 p) { return glm::floor(p + 0.5f); }

// The rectangle from the squares of size about whole pixels low to high, its
// edges on pixel edges; an upright rectangle, as every quad of the game is,
// so the picture's scaling reads it from its corners as it reads the others.
void addRectangle(std::vector<GLfloat>& out, glm::vec2 low, glm::vec2 high, glm::vec2 size,
                  glm::vec2 texel) {
    const glm::vec2 topLeft = low - glm::floor(size / 2.0f);
    GLfloat corners[16];
    quadVertices(corners, topLeft, high - glm::floor(size / 2.0f) + size, glm::vec4(texel, texel));
    out.insert(out.end(), corners, corners + 16);
}

// The squares of the line's width the feet pass, each next to the one before,
// from start through every point (offset from each), as the pixel at each
// square's bottom-right; squares lie on a grid through start's pixel, so a
// square of the line holds start's pixel and the one up and to its left.
// Steps of a whole square halve the rectangles steps of a pixel would take.
std::vector<glm::vec2> squareChain(glm::vec2 start, const std::vector<glm::vec2>& points,
                                   glm::vec2 offset) {
    const glm::vec2 anchor = nearestPixel(start);
    const auto squareAt = [anchor](glm::vec2 p) {
        return anchor + kLineWidth * glm::floor((nearestPixel(p) - anchor + 1.0f) / kLineWidth);
    };
    std::vector<glm::vec2> chain{anchor};
    glm::vec2 from = start;
    for (glm::vec2 point : points) {
        const glm::vec2 to = point + offset;
        // Samples at most a square apart fall in squares at most one apart on each axis.
        const int samples = std::max(1, int(std::ceil(glm::length(to - from) / kLineWidth)));
        for (int i = 1; i <= samples; ++i) {
            const glm::vec2 square = squareAt(from + (to - from) * (float(i) / float(samples)));
            if (square != chain.back()) chain.push_back(square);
        }
        from = to;
    }
    return chain;
}

// Squares of side around every pixel of chain, as one rectangle per run of
// pixels down one column or along one row: the same pixels, far fewer quads.
void addSquares(std::vector<GLfloat>& out, const std::vector<glm::vec2>& chain, float side,
                glm::vec2 texel) {
    for (std::size_t i = 0; i < chain.size();) {
        std::size_t end = i + 1;
        if (end < chain.size()) {
            const int axis = chain[end].x == chain[i].x ? 0 : chain[end].y == chain[i].y ? 1 : -1;
            while (axis >= 0 && end < chain.size() && chain[end][axis] == chain[i][axis]) ++end;
        }
        glm::vec2 low = chain[i], high = chain[i];
        for (std::size_t k = i + 1; k < end; ++k) {
            low = glm::min(low, chain[k]);
            high = glm::max(high, chain[k]);
        }
        addRectangle(out, low, high, glm::vec2(side), texel);
        i = end;
    }
}

// As long a fall as the tuned jump's from its top back to the ground it left
// (or its rise, when it never lands), which may be a step longer than the
// rise, so a path back to its own level always ends on its landing.
float fallLimit(const JumpFigures& figures) {
    const float fall = figures.airTime - figures.timeToTop;
    return std::isnan(fall) ? figures.timeToTop : fall;
}

// Appends a line of printf-style text.
template <class... Values>
void addLine(std::string& text, const char* format, Values... values) {
    char line[128];  // room for two of the largest floats a figure can reach
    std::snprintf(line, sizeof line, format, values...);
    text += line;
    text += '\n';
}

// A figure's line with its unit, or "never" for one the stepping does not reach.
void addFigureLine(std::string& text, const char* label, float value, const char* format) {
    if (std::isnan(value))
        addLine(text, "%s never", label);
    else
        addLine(text, format, label, value);
}

// The figures' panel's lines. Short labels: every glyph is a quad of the panel's drawing.
std::string figureLines(const JumpFigures& f) {
    std::string text;
    if (std::isnan(f.height))
        addLine(text, "%s never", "Height");
    else
        addLine(text, "Height %.1f px, %.2f blocks", f.height, f.heightBlocks);
    addFigureLine(text, "To the top", f.timeToTop, "%s %.3f s");
    addFigureLine(text, "In the air", f.airTime, "%s %.3f s");
    addFigureLine(text, "Running jump", f.runningLength, "%s %.1f px");
    addFigureLine(text, "Walk speed in", f.timeToWalk, "%s %.3f s");
    addFigureLine(text, "Run speed in", f.timeToRun, "%s %.3f s");
    addFigureLine(text, "Stop from walk", f.stopFromWalk, "%s %.1f px");
    addFigureLine(text, "Stop from run", f.stopFromRun, "%s %.1f px");
    text.pop_back();  // no empty line under the last
    return text;
}

}  // namespace

bool JumpPreview::PathInputs::operator==(const PathInputs& other) const {
    return sameBits(tuned, other.tuned) && std::memcmp(&step, &other.step, sizeof step) == 0 &&
           sameBits(motion, other.motion) &&
           contact == other.contact && level == other.level && blocks == other.blocks;
}

JumpPreview::Tuned JumpPreview::tunedOf(const Player& explorer) {
    return {explorer.gravity,         explorer.maxGravity,      explorer.hAcceleration,
            explorer.hDeacceleration, explorer.maxSpeed,        explorer.jumpStrength,
            explorer.maxWalkingSpeed, explorer.maxRunningSpeed, explorer.Size.x,
            explorer.Size.y};
}

JumpPreview::PathInputs JumpPreview::pathInputsOf(const Tuned& tuned, float step,
                                                  const Player& explorer, const World& level) {
    return {tuned,
            step,
            {explorer.Position.x, explorer.Position.y, explorer.hSpeed, explorer.vSpeed},
            {explorer.onGround, explorer.direction},
            &level,
            level.objects.size()};
}

void JumpPreview::follow(const Player& explorer, const Enemy& enemy, const World& level,
                         float frameDt) {
    const float step = stepLength(frameDt);
    if (!(step > 0)) return;
    const Tuned tuned = tunedOf(explorer);
    if (!figuresKnown || !sameBits(tuned, lastTuned)) {
        if (ground == nullptr) ground = flatGround(level.blocksize);
        // A 60 Hz frame's steps, so frame-to-frame jitter leaves the figures as they are.
        shownFigures = measureJump(explorer, enemy, *ground, kMaxStepTime);
        figureText = figureLines(shownFigures);
        lastTuned = tuned;
        figuresKnown = true;
        ++figureCount;
    }
    const PathInputs inputs = pathInputsOf(tuned, step, explorer, level);
    if (pathsKnown && inputs == lastPath && blockPrint(level, swept) == sweptPrint) return;
    const FrameTimes steady = [step] { return step; };
    const float fallFor = fallLimit(shownFigures);
    standingPath =
        traceJump(standingStart(explorer), enemy, level, standingJumpKeys(), steady, fallFor);
    runningPath = traceJump(runningStart(explorer), enemy, level, runningJumpKeys(explorer),
                            steady, fallFor);
    Drawn next = drawnOf(explorer);
    if (!(next == drawn)) {  // frame jitter mostly moves the paths by less than a square
        drawn = std::move(next);
        quadsStale = true;
    }
    lastPath = inputs;
    swept = sweptBox(explorer);
    sweptPrint = blockPrint(level, swept);
    pathsKnown = true;
    ++pathCount;
}

c2AABB JumpPreview::sweptBox(const Player& explorer) const {
    glm::vec2 low = explorer.Position, high = explorer.Position;
    for (const JumpTrace* path : {&standingPath, &runningPath})
        for (glm::vec2 p : path->positions) {
            low = glm::min(low, p);
            high = glm::max(high, p);
        }
    // The sprite's rectangle holds the box; a crossed box (narrow sprite) lies about its centre.
    low -= kSweptMargin;
    high += explorer.Size + kSweptMargin;
    return {{low.x, low.y}, {high.x, high.y}};
}

JumpPreview::Drawn JumpPreview::drawnOf(const Player& explorer) const {
    const glm::vec2 feet(explorer.Size.x / 2, explorer.Size.y);
    const glm::vec2 start = explorer.Position + feet;
    const JumpTrace* paths[] = {&standingPath, &runningPath};
    Drawn out;
    for (int k = 0; k < 2; ++k) {
        out.squares[k] = squareChain(start, paths[k]->positions, feet);
        out.landed[k] = paths[k]->landed;
    }
    return out;
}

std::vector<GLfloat> JumpPreview::pathQuads() const {
    std::vector<GLfloat> out;
    // Every edge first, so no path's edge covers another's line.
    for (int layer = 0; layer < 2; ++layer) {
        const bool edge = layer == 0;
        const glm::vec2 texel = edge ? kEdgeTexel : kLineTexel;
        for (int k = 0; k < 2; ++k) {
            addSquares(out, drawn.squares[k], edge ? kEdgeWidth : kLineWidth, texel);
            if (drawn.landed[k]) {
                const glm::vec2 end = drawn.squares[k].back();
                addRectangle(out, end, end, edge ? kEdgeMark : kLineMark, texel);
            }
        }
    }
    return out;
}

void JumpPreview::makeDrawing() {
    quads = new QuadBatch();
    unsigned char texels[8] = {lineColour[0], lineColour[1], lineColour[2], 255,
                               edgeColour[0], edgeColour[1], edgeColour[2], 255};
    colours = new Texture();
    colours->generate(2, 1, texels);
}

void JumpPreview::draw() {
    if (!pathsKnown) return;
    if (quads == nullptr) makeDrawing();
    if (quadsStale) quads->upload(pathQuads());
    quadsStale = false;
    quads->addRun(0, quads->size());
    quads->draw(*colours);
}

void JumpPreview::showFigures(ImVec2 place) const {
    ImGui::SetNextWindowPos(place, ImGuiCond_Always);
    // Its own place follows the tuning panel, so the layout file keeps nothing of it.
    const ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoMove;
    ImGui::Begin("jump", nullptr, flags);
    ImGui::TextUnformatted(figureText.data(), figureText.data() + figureText.size());
    ImGui::End();
}
