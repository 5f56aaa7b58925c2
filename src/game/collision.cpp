#include "game/collision.h"

#include <climits>

namespace {

// The 50-pixel inset of the characters' boxes from the sprite's left, right and top.
const float inset = 50.0f;

// The face of the block a contact normal meets: n.y = 1 meets its top.
unsigned faceMet(c2v n) {
    if (n.y == 1) return kFaceTop;
    if (n.y == -1) return kFaceBottom;
    return n.x == 1 ? kFaceLeft : kFaceRight;
}

// The normal a contact is resolved along: the manifold's, unless that face of
// the block lies against another block; then the other axis's normal, chosen
// as the manifold chooses one (level centres give the positive direction),
// unless that face is covered too, when there is none (0, 0).
c2v resolvedNormal(const c2v& n, const c2AABB& body, const Object& block) {
    if ((block.coveredFaces & faceMet(n)) == 0) return n;
    const c2AABB& b = block.objectBody;
    const float d = n.x == 0 ? (b.min.x + b.max.x) / 2 - (body.min.x + body.max.x) / 2
                             : (b.min.y + b.max.y) / 2 - (body.min.y + body.max.y) / 2;
    const float sign = d < 0 ? -1.0f : 1.0f;
    const c2v other = n.x == 0 ? c2v{sign, 0.0f} : c2v{0.0f, sign};
    if ((block.coveredFaces & faceMet(other)) != 0) return {0.0f, 0.0f};
    return other;
}

// Snaps a character flush against the face of the block its box hit and changes
// its speeds; the player and the enemy share one field layout.
template <class Character>
void respond(Character& character, const c2AABB& body, const Object& block) {
    c2Manifold m;
    c2AABBtoAABBManifold(body, block.objectBody, &m);
    if (!(m.count > 0)) return;
    const c2v n = resolvedNormal(m.n, body, block);
    if (n.y == 1) {  // landing on the block's top
        // Saturates: an enemy resting for years must not overflow its counter.
        if (character.onGround < INT_MAX) character.onGround += 1;
        character.vSpeed = 0;
        character.Position.y = block.position.y - character.Size.y;
    }
    if (n.y == -1) {  // head against the block's underside
        character.Position.y = (block.position.y + block.size.y) - inset;
        character.vSpeed = 0.3f * (-character.vSpeed);
    }
    if (n.x == 1) {  // block to the right
        character.Position.x = (block.position.x - character.Size.x) + inset;
        character.hSpeed = 0.01f * (-character.hSpeed);
    }
    if (n.x == -1) {  // block to the left
        character.Position.x = (block.position.x + block.size.x) - inset;
        character.hSpeed = 0.01f * (-character.hSpeed);
    }
}

}  // namespace

void calcCollision(Player*& player, Object* object) {
    respond(*player, player->playerBody, *object);
}

void calcCollisionE(Enemy*& enemy, Object* object) { respond(*enemy, enemy->EnemyBody, *object); }
