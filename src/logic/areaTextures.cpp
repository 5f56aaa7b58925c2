/*
 * Makes linearly filtered copies of textures, on first use, for the shader that mixes texels. The
 * static mixing pointer decides whether bind uses the original or its copy. Copies are keyed by GL
 * id, and GL can reuse a deleted id, so forget has to drop the copy along with its texture.
 */
#include "logic/areaTextures.h"

#include <vector>

AreaTextures* AreaTextures::mixing = nullptr;
std::set<AreaTextures*> AreaTextures::sets;

AreaTextures::AreaTextures() { sets.insert(this); }

AreaTextures::~AreaTextures() {
    sets.erase(this);
    if (mixing == this) mixing = nullptr;
}

void AreaTextures::forget(GLuint id) {
    for (AreaTextures* set : sets) {
        auto found = set->copies.find(id);
        if (found == set->copies.end()) continue;
        glDeleteTextures(1, &found->second.ID);
        set->copies.erase(found);
    }
}

void AreaTextures::bind(const Texture& texture) {
    if (mixing == nullptr || texture.Width == 0 || texture.Height == 0) return texture.bind();
    mixing->copyOf(texture).bind();
}

const Texture& AreaTextures::copyOf(const Texture& texture) {
    auto found = copies.find(texture.ID);
    if (found != copies.end()) return found->second;
    std::vector<unsigned char> texels = texture.pixels();
    for (std::size_t i = 0; i < texels.size(); i += 4) {
        // The sprite shader keeps alpha from one half up, as opaque.
        const bool shown = texels[i + 3] >= 128;
        // Black under clear texels keeps their colour out of the mix: half red, half clear reads
        // as (0.5, 0, 0, 0.5), and the shader's division by alpha restores full red.
        for (std::size_t c = 0; c < 3; ++c) texels[i + c] = shown ? texels[i + c] : 0;
        texels[i + 3] = shown ? 255 : 0;
    }
    Texture copy;
    copy.Wrap_S = texture.Wrap_S;
    copy.Wrap_T = texture.Wrap_T;
    copy.Filter_Min = copy.Filter_Mag = GL_LINEAR;
    copy.generate(texture.Width, texture.Height, texels.data());
    return copies.emplace(texture.ID, copy).first->second;
}
