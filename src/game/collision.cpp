#include "game/collision.h"

#include <climits>

namespace {

// The 50-pixel inset of the characters' boxes from the sprite's left, right and top.
const float inset = 50.0f;

// Snaps a character flush against the face of the block its box hit and changes
// its speeds; the player and the enemy share one field layout.
template <class Character>
void respond(Character& character, const c2AABB& body, const Object& block) {
    c2Manifold m;
    c2AABBtoAABBManifold(body, block.objectBody, &m);
    if (!(m.count > 0)) return;
    if (m.n.y == 1) {  // landing on the block's top
        // Saturates: an enemy resting for years must not overflow its counter.
        if (character.onGround < INT_MAX) character.onGround += 1;
        character.vSpeed = 0;
        character.Position.y = block.position.y - character.Size.y;
    }
    if (m.n.y == -1) {  // head against the block's underside
        character.Position.y = (block.position.y + block.size.y) - inset;
        character.vSpeed = 0.3f * (-character.vSpeed);
    }
    if (m.n.x == 1) {  // block to the right
        character.Position.x = (block.position.x - character.Size.x) + inset;
        character.hSpeed = 0.01f * (-character.hSpeed);
    }
    if (m.n.x == -1) {  // block to the left
        character.Position.x = (block.position.x + block.size.x) - inset;
        character.hSpeed = 0.01f * (-character.hSpeed);
    }
}

}  // namespace

void calcCollision(Player*& player, Object* object) {
    respond(*player, player->playerBody, *object);
}

void calcCollisionE(Enemy*& enemy, Object* object) { respond(*enemy, enemy->EnemyBody, *object); }
