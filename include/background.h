#pragma once
// The sky: fifty clouds placed at random once, drifting right behind
// everything. Each cloud owns its quad, shows a block of tiles of the cloud
// sheet (a 20 x 20 grid) and moves only when drawn. The backdrop loads the
// sheet once and its clouds share it; a cloud made on its own loads its own.
// The scatter repeats across the whole sky every skyPeriod units, so every
// place of the sky, at any time, is as full as the scatter itself. The caller
// has set the sprite shader's "projection" and "view". Construction needs a
// current GL context and writes the sheet's two diagnostic lines per cloud.

#include <vector>

#include <glad/gl.h>
#include <glm/glm.hpp>

#include "animationManager.h"
#include "logic/quadBatch.h"
#include "logic/spriteRenderer.h"
#include "logic/texture.h"

class World;

class Cloud {
public:
    // Shapes as (first tile index, width in tiles, height in tiles) of the sheet;
    // one tile becomes 128 x 128 world units before scaling.
    static constexpr int cloudIndexes[5][3] = {
        {20, 2, 1}, {22, 2, 1}, {24, 1, 1}, {25, 3, 1}, {42, 6, 3}};

    float speed;
    glm::vec2 pos;
    glm::vec2 size;
    glm::vec4 spriteUVs;
    GLuint quadVAO, VBO, EBO;
    Texture Sprite;
    tileSet spriteSheet;

    // cloudIndex selects one of the five shapes, 0 to 4. Loads the cloud
    // sheet as "cloudSheet" for this cloud alone.
    Cloud(float speed, glm::vec2 pos, glm::vec2 size, int cloudIndex);
    // The same, showing sheet, the cloud sheet already loaded.
    Cloud(float speed, glm::vec2 pos, glm::vec2 size, int cloudIndex, const Texture& sheet);

    // Drifts by speed * dt, then draws; renderer is unused.
    void drawCloud(SpriteRenderer& renderer, float dt);
    // Moves right by speed * dt.
    void drift(float dt);
    // Draws the cloud as it is but with its left edge at x.
    void drawAt(float x) const;
};

// The sky of one frame: the backdrop camera's offset (the world point at the
// screen's top-left), the screen's size, and the terrain drawn over the sky
// afterwards under its own camera (null when there is none).
struct SkyView {
    glm::vec2 camera;
    glm::vec2 screen;
    const World* terrain = nullptr;
    glm::vec2 terrainCamera{0.0f};
};

class Background {
public:
    // The clouds' left edges are rand() % 4000 + 1 - 500: 4000 consecutive
    // whole places. Repeated with that period they fall on every whole place
    // of the sky equally, so no stretch is emptier or fuller than another.
    static constexpr float skyPeriod = 4000.0f;

    Cloud* cloud;
    std::vector<Cloud*> clouds;

    // Seeds rand() from the clock and creates the fifty clouds.
    Background();

    // The fifty clouds from the next 250 values of rand(), five per cloud:
    // x, y, size factor, speed class and shape (never shape 4). Loads the
    // cloud sheet once, as "cloudSheet", for all of them.
    static std::vector<Cloud*> scatterClouds();

    // Draws every cloud in creation order; later ones cover earlier ones.
    void drawBackground(SpriteRenderer& renderer, float dt);

    // The game's sky: drifts every cloud by dt from withinScatter(pos.x), so
    // pos.x stays within (-500, 3500] plus one drift, then draws, in
    // creation order, every copy of each cloud (one whole number of periods
    // away) that shows in the view and that the terrain does not hide wholly:
    // the same pixels as drawing every copy of every cloud, once the terrain
    // is drawn over. Copies that share a sheet, as the backdrop's own clouds
    // all do, go in one draw call, placed in world units; "model" is left the
    // identity.
    void drawBackground(SpriteRenderer& renderer, float dt, const SkyView& view);

    // Calls visit(cloud, x), in creation order, for the left edge x of each
    // copy of a cloud that meets the view's rectangle (touching counts) and
    // that the view's terrain does not hide: the copies the game draws.
    template <class Visit>
    void forEachShownCopy(const SkyView& view, Visit visit) const {
        const float left = view.camera.x, right = view.camera.x + view.screen.x;
        for (const Cloud* c : clouds) {
            if (c->pos.y > view.camera.y + view.screen.y || c->pos.y + c->size.y < view.camera.y)
                continue;
            const float first = firstCopy(*c, left);
            for (int n = 0; n < copiesAtMost(*c, view); ++n) {
                const float x = c->pos.x + (first + float(n)) * skyPeriod;
                if (x > right) break;
                if (x + c->size.x >= left && !hidden(*c, x, view)) visit(*c, x);
            }
        }
    }

    // x less the whole periods that put it within the span the scatter places
    // left edges in, (-500, 3500]: the same sky, and sums there round as
    // finely as at the start, however long the sky has drifted (at x of
    // millions a drift rounds coarser, then to nothing). Exact for every x
    // above -500, which is every x a cloud drifting right can reach.
    static float withinScatter(float x);

private:
    QuadBatch shownCopies;           // this frame's copies, in drawing order
    std::vector<GLfloat> vertices;   // their quads, kept from frame to frame
    std::vector<const Texture*> sheets;  // the sheet of each

    // The number of periods from a cloud to its leftmost copy that can reach x = left.
    static float firstCopy(const Cloud& cloud, float left);
    // More copies of a cloud than can meet the view at once, whatever the rounding.
    static int copiesAtMost(const Cloud& cloud, const SkyView& view);
    // Whether the view's terrain hides, wholly, what the copy at x draws on screen.
    static bool hidden(const Cloud& cloud, float x, const SkyView& view);
};
