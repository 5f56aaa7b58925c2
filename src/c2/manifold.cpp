#include "c2/manifold.h"

#include <cmath>

namespace {

c2v middle(c2AABB box) { return {(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2}; }

// Absolute, so a box whose corners are crossed still has its true extent.
c2v halfExtent(c2AABB box) {
    return {std::fabs(box.max.x - box.min.x) / 2, std::fabs(box.max.y - box.min.y) / 2};
}

}  // namespace

void c2AABBtoAABBManifold(c2AABB A, c2AABB B, c2Manifold* m) {
    m->count = 0;
    const c2v midA = middle(A);
    const c2v eA = halfExtent(A);
    const c2v midB = middle(B);
    const c2v eB = halfExtent(B);
    const c2v d = {midB.x - midA.x, midB.y - midA.y};
    const float ox = eA.x + eB.x - std::fabs(d.x);
    const float oy = eA.y + eB.y - std::fabs(d.y);
    // Touching boxes (overlap 0) are in contact.
    if (ox < 0 || oy < 0) return;
    c2v n;
    float depth;
    c2v point;
    if (ox < oy) {
        n = {d.x < 0 ? -1.0f : 1.0f, 0.0f};
        depth = ox;
        point = {midA.x + n.x * eA.x, midA.y};
    } else {  // a tie resolves vertically
        n = {0.0f, d.y < 0 ? -1.0f : 1.0f};
        depth = oy;
        point = {midA.x, midA.y + n.y * eA.y};
    }
    m->count = 1;
    m->depths[0] = depth;
    m->contact_points[0] = point;
    m->n = n;
}
