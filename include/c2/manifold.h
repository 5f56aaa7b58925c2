#pragma once
// Box-against-box contact of the collision kit, written for this game.
// c2AABBtoAABBManifold sets m->count to 0, and on contact (an overlap of
// exactly 0 counts) to 1 with the unit normal n pointing from A towards B along
// the axis of the smaller overlap (ties go to y; level centres give the
// positive direction), depths[0] = that overlap and contact_points[0] = the
// middle of A's face in the direction of n. Boxes are taken by centre and
// absolute half-extent, so a box with crossed corners still works.

struct c2v {
    float x;
    float y;
};

struct c2AABB {
    c2v min;
    c2v max;
};

struct c2Manifold {
    int count;
    float depths[2];
    c2v contact_points[2];
    c2v n;
};

void c2AABBtoAABBManifold(c2AABB A, c2AABB B, c2Manifold* m);
