#pragma once
// Block sizes the grid cannot index, or only just can: zero, negative, tiny,
// huge, near the largest float, infinite and NaN. Worlds made with them must
// still collide and draw as every block in turn does.

#include <limits>

#include <glm/glm.hpp>

struct OddSize {
    const char* name;
    glm::vec2 size;
};

inline const OddSize kOddBlockSizes[] = {
    {"zero", {0, 0}},
    {"zero height", {32, 0}},
    {"negative", {-32, -32}},
    {"negative width", {-32, 32}},
    {"tiny", {1e-40f, 1e-40f}},
    {"huge", {1e30f, 1e30f}},
    {"near the largest float", {3e38f, 3e38f}},
    {"infinite", glm::vec2(std::numeric_limits<float>::infinity())},
    {"NaN", glm::vec2(std::numeric_limits<float>::quiet_NaN())},
};
