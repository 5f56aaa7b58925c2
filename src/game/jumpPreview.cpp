#include "game/jumpPreview.h"

#include <cmath>
#include <cstring>

#include "logic/quad.h"

namespace {

// Dot sizes in world pixels: the dark edge around the light line.
const float kEdgeDot = 6.0f;
const float kLineDot = 2.0f;
// The landing mark, a bar across the path's end.
const glm::vec2 kEdgeMark(18.0f, 6.0f);
const glm::vec2 kLineMark(14.0f, 2.0f);
// UV rectangles on the middle of each texel of the two-texel texture.
const glm::vec4 kLineUV(0.25f, 0.5f, 0.25f, 0.5f);
const glm::vec4 kEdgeUV(0.75f, 0.5f, 0.75f, 0.5f);

template <class T, std::size_t N>
bool sameBits(const std::array<T, N>& a, const std::array<T, N>& b) {
    return std::memcmp(a.data(), b.data(), sizeof(T) * N) == 0;
}

// A fingerprint of every block's place, size and covered faces, so a level
// replaced by another of as many blocks is still told apart.
std::size_t blockPrint(const World& level) {
    std::size_t print = 1469598103934665603ull;
    auto mix = [&print](const void* bytes, std::size_t size) {
        const unsigned char* p = static_cast<const unsigned char*>(bytes);
        for (std::size_t i = 0; i < size; ++i) print = (print ^ p[i]) * 1099511628211ull;
    };
    for (const Object* block : level.objects) {
        mix(&block->position, sizeof(block->position));
        mix(&block->size, sizeof(block->size));
        mix(&block->coveredFaces, sizeof(block->coveredFaces));
    }
    return print;
}

// A rectangle of size centred on the whole pixel nearest centre, so its
// edges lie on pixel edges of the picture.
void addRectangle(std::vector<GLfloat>& out, glm::vec2 centre, glm::vec2 size, glm::vec4 uv) {
    const glm::vec2 topLeft = glm::floor(centre + 0.5f) - glm::floor(size / 2.0f);
    GLfloat corners[16];
    quadVertices(corners, topLeft, topLeft + size, uv);
    out.insert(out.end(), corners, corners + 16);
}

// Square dots of side every pixel along the path from start through points.
void addDots(std::vector<GLfloat>& out, glm::vec2 start, const std::vector<glm::vec2>& points,
             glm::vec2 offset, float side, glm::vec4 uv) {
    glm::vec2 from = start;
    addRectangle(out, from, glm::vec2(side), uv);
    for (glm::vec2 point : points) {
        const glm::vec2 to = point + offset;
        const int dots = std::max(1, int(std::ceil(glm::length(to - from))));
        for (int i = 1; i <= dots; ++i)
            addRectangle(out, from + (to - from) * (float(i) / float(dots)), glm::vec2(side), uv);
        from = to;
    }
}

// As long a fall as the tuned jump's from its top back to the ground it left
// (or its rise, when it never lands): a step more or less than the rise, so a
// path back to its own level always ends on its landing.
float fallLimit(const JumpFigures& figures) {
    const float fall = figures.airTime - figures.timeToTop;
    return std::isnan(fall) ? figures.timeToTop : fall;
}

// A figure with its unit, or "never" for one the stepping does not reach.
void figureLine(const char* label, float value, const char* format) {
    if (std::isnan(value))
        ImGui::Text("%s: never", label);
    else
        ImGui::Text(format, label, value);
}

}  // namespace

bool JumpPreview::PathInputs::operator==(const PathInputs& other) const {
    return sameBits(tuned, other.tuned) && sameBits(motion, other.motion) &&
           contact == other.contact && level == other.level && blocks == other.blocks &&
           blockPrint == other.blockPrint;
}

JumpPreview::Tuned JumpPreview::tunedOf(const Player& explorer, float step) {
    return {explorer.gravity,         explorer.maxGravity,      explorer.hAcceleration,
            explorer.hDeacceleration, explorer.maxSpeed,        explorer.jumpStrength,
            explorer.maxWalkingSpeed, explorer.maxRunningSpeed, explorer.Size.x,
            explorer.Size.y,          step};
}

JumpPreview::PathInputs JumpPreview::pathInputsOf(const Tuned& tuned, const Player& explorer,
                                                  const World& level) {
    return {tuned,
            {explorer.Position.x, explorer.Position.y, explorer.hSpeed, explorer.vSpeed},
            {explorer.onGround, explorer.direction},
            &level,
            level.objects.size(),
            blockPrint(level)};
}

void JumpPreview::follow(const Player& explorer, const Enemy& enemy, const World& level,
                         float frameDt) {
    const float step = stepLength(frameDt);
    if (!(step > 0)) return;
    const Tuned tuned = tunedOf(explorer, step);
    if (!figuresKnown || !sameBits(tuned, lastTuned)) {
        if (ground == nullptr) ground = flatGround(level.blocksize);
        shownFigures = measureJump(explorer, enemy, *ground, step);
        lastTuned = tuned;
        figuresKnown = true;
        ++figureCount;
    }
    const PathInputs inputs = pathInputsOf(tuned, explorer, level);
    if (pathsKnown && inputs == lastPath) return;
    const FrameTimes steady = [step] { return step; };
    const float fallFor = fallLimit(shownFigures);
    standingPath =
        traceJump(standingStart(explorer), enemy, level, standingJumpKeys(), steady, fallFor);
    runningPath = traceJump(runningStart(explorer), enemy, level, runningJumpKeys(explorer),
                            steady, fallFor);
    feetOffset = glm::vec2(explorer.Size.x / 2, explorer.Size.y);
    startFeet = explorer.Position + feetOffset;
    lastPath = inputs;
    pathsKnown = true;
    quadsStale = true;
    ++pathCount;
}

std::vector<GLfloat> JumpPreview::pathQuads() const {
    std::vector<GLfloat> out;
    const JumpTrace* paths[] = {&standingPath, &runningPath};
    // Every edge first, so no path's edge covers another's line.
    for (int layer = 0; layer < 2; ++layer) {
        const bool edge = layer == 0;
        for (const JumpTrace* path : paths) {
            addDots(out, startFeet, path->positions, feetOffset, edge ? kEdgeDot : kLineDot,
                    edge ? kEdgeUV : kLineUV);
            if (path->landed && !path->positions.empty())
                addRectangle(out, path->positions.back() + feetOffset, edge ? kEdgeMark : kLineMark,
                             edge ? kEdgeUV : kLineUV);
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
    const JumpFigures& f = shownFigures;
    if (std::isnan(f.height))
        ImGui::Text("Jump height: never");
    else
        ImGui::Text("Jump height: %.1f px (%.2f blocks)", f.height, f.heightBlocks);
    figureLine("Time to the top", f.timeToTop, "%s: %.3f s");
    figureLine("Time in the air", f.airTime, "%s: %.3f s");
    figureLine("Running jump", f.runningLength, "%s: %.1f px");
    figureLine("Full walking speed in", f.timeToWalk, "%s: %.3f s");
    figureLine("Full running speed in", f.timeToRun, "%s: %.3f s");
    figureLine("Stops from walking in", f.stopFromWalk, "%s: %.1f px");
    figureLine("Stops from running in", f.stopFromRun, "%s: %.1f px");
    ImGui::End();
}
