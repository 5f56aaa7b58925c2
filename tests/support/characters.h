#pragma once
// Bit-for-bit comparison of two characters, field by field, for the tests
// that hold a faster simulation against the plain one. Bits, not values, so
// NaN equals NaN and -0 differs from 0.

#include <cstring>
#include <string>

#include "enemy.h"
#include "player.h"

template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The names of the fields whose bits differ; empty when every field matches.
template <class Character>
std::string differingFields(const Character& a, const Character& b, c2AABB Character::*body) {
    std::string names;
    auto check = [&names](const char* name, bool same) {
        if (!same) names += std::string(names.empty() ? "" : ", ") + name;
    };
    check("onGround", sameBits(a.onGround, b.onGround));
    check("Position", sameBits(a.Position, b.Position));
    check("Size", sameBits(a.Size, b.Size));
    check("gravity", sameBits(a.gravity, b.gravity));
    check("maxGravity", sameBits(a.maxGravity, b.maxGravity));
    check("hAcceleration", sameBits(a.hAcceleration, b.hAcceleration));
    check("hDeacceleration", sameBits(a.hDeacceleration, b.hDeacceleration));
    check("maxSpeed", sameBits(a.maxSpeed, b.maxSpeed));
    check("jumpStrength", sameBits(a.jumpStrength, b.jumpStrength));
    check("maxWalkingSpeed", sameBits(a.maxWalkingSpeed, b.maxWalkingSpeed));
    check("maxRunningSpeed", sameBits(a.maxRunningSpeed, b.maxRunningSpeed));
    check("hSpeed", sameBits(a.hSpeed, b.hSpeed));
    check("vSpeed", sameBits(a.vSpeed, b.vSpeed));
    check("animTime", sameBits(a.animTime, b.animTime));
    check("animSpeed", sameBits(a.animSpeed, b.animSpeed));
    check("direction", sameBits(a.direction, b.direction));
    check("index", sameBits(a.index, b.index));
    check("numTiles", sameBits(a.numTiles, b.numTiles));
    check("Sprite", sameBits(a.Sprite, b.Sprite));
    check("spriteUVs", sameBits(a.spriteUVs, b.spriteUVs));
    check("spriteSheet", a.spriteSheet == b.spriteSheet);
    check("state", sameBits(a.state, b.state));
    check("box", sameBits(a.*body, b.*body));
    return names;
}

inline std::string differingFields(const Player& a, const Player& b) {
    return differingFields(a, b, &Player::playerBody);
}

inline std::string differingFields(const Enemy& a, const Enemy& b) {
    return differingFields(a, b, &Enemy::EnemyBody);
}
