#pragma once
// Resolves one character against one terrain block. On contact at most one of
// four responses fires, by the manifold's normal: landing (onGround + 1, held
// at INT_MAX, vSpeed 0, feet on the block's top), head bump (box top on the block's
// underside, vSpeed * -0.3), or a side hit (box flush with the block's side,
// hSpeed * -0.01). A face the block's coveredFaces names lies inside the rock
// and takes no response: the contact is resolved along the other axis instead,
// towards the side the block's centre lies on, or not at all when that face is
// covered too. The character's box is not refreshed here, so every block
// of one pass is tested against the box its update left.

#include "enemy.h"
#include "object.h"
#include "player.h"

void calcCollision(Player*& player, Object* object);
void calcCollisionE(Enemy*& enemy, Object* object);
