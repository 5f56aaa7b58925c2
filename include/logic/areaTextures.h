#pragma once
// Stand-ins for the game's textures while a picture is drawn by covered area
// (a screen pixel mixing the picture pixels it covers): each texture's copy
// has the sprite shader's cut-off applied (a texel of alpha below one half
// becomes see-through black, every other one opaque) and is filtered
// linearly, so one linear read gives the area mix of what shows, weighted
// by what shows, and in alpha the share that shows. Copies are made on a
// texture's first bind while a set is mixing and kept by that set, keyed by
// GL name: a texture must not change its pixels after that unless forget is
// told first (as before its name is deleted, since GL may hand the name out
// again), and a set serves one GL context. Needs a current GL context.

#include <map>
#include <set>

#include <glad/gl.h>

#include "logic/texture.h"

class AreaTextures {
public:
    AreaTextures();
    ~AreaTextures();
    AreaTextures(const AreaTextures&) = delete;
    AreaTextures& operator=(const AreaTextures&) = delete;

    // The set whose copies binds go to; none (plain binds) when null.
    static AreaTextures* mixing;

    // Drops every set's copy of the texture named id (deleting the copy's
    // texture), so that pixels under that name later get a copy of their own.
    static void forget(GLuint id);

    // Binds texture, or its copy while a set is mixing, to GL_TEXTURE_2D on the active unit.
    static void bind(const Texture& texture);

private:
    static std::set<AreaTextures*> sets;  // those alive, for forget
    std::map<GLuint, Texture> copies;

    // The copy of texture, made now when there is none yet.
    const Texture& copyOf(const Texture& texture);
};
