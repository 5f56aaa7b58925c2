#pragma once
// Fits the game's fixed-size picture (its world view, 1920 x 1080 units) into
// whatever framebuffer the window has: the largest uniform scale that fits,
// centred, with plain dark bars around it, so nothing is ever stretched.
//
// The scene is always drawn straight into the framebuffer, at the screen's
// own resolution, so a frame costs the screen's own pixels. Each frame sets
// the viewport it draws with, so the frame in which the framebuffer changes
// size draws at the new one. On a framebuffer of exactly the picture's size
// the Screen touches no other GL state. At a
// whole-number scale of one the picture is drawn into the centred rectangle
// as it is. At larger whole-number scales the sprite shader snaps each
// quad's corners to the picture's pixels ("snapTo"), which gives exact
// squares of the picture's own pixels for quads a whole number of texels
// and picture pixels wide (the terrain and the characters); the sky's clouds
// are not, and are drawn between beginSky and endSky with a PictureShader
// in the sprite shader's registry entry. At any other scale the
// PictureShader draws the whole scene, giving each screen pixel the picture
// pixels it covers: enlarging, each picture pixel still covers the same area
// and only the screen pixels on a seam between two texels mix their colours
// by the area each covers; shrinking, each screen pixel the area average of
// the picture pixels under it. Only the bars are cleared with their colour.
// A minimised window (an empty framebuffer) draws no scene. After present
// the default framebuffer's viewport covers all of it, the sprite shader is
// back in the registry, in use, and no longer snaps, and the scissor test is
// off. Needs a current GL 3.3 core context.

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include "game/pictureShader.h"
#include "logic/areaTextures.h"
#include "logic/shader.h"

// The picture's rectangle within a framebuffer, in pixels from the top-left.
struct Letterbox {
    int x, y, width, height;
};

// The largest rectangle of the picture's aspect (within one pixel) that fits a
// framebuffer, centred; empty for an empty framebuffer (a minimised window).
Letterbox fitPicture(int framebufferWidth, int framebufferHeight, int pictureWidth,
                     int pictureHeight);

class Screen {
public:
    // The bars' colour, 8-bit RGB.
    static constexpr unsigned char barColour[3] = {12, 14, 20};

    Screen(int pictureWidth, int pictureHeight);

    // Reads the window's framebuffer size and fits the picture into it, ready
    // for the scene: a viewport over the picture's rectangle, all of the
    // framebuffer at the picture's own size (a clear still covers the whole
    // framebuffer; present paints the bars over it).
    // False, with nothing changed, when the framebuffer is empty: no scene.
    bool beginScene(GLFWwindow* window);
    // Around the sky's drawing: the picture shader in the sprite shader's
    // registry entry where snapped corners would not give exact squares. The
    // caller sets "view" (and "model") after beginSky, for the program it puts in place.
    void beginSky();
    void endSky();
    // Paints the bars and puts back what beginScene changed. Does nothing at
    // the picture's own size or after a beginScene that returned false.
    void present();
    // Where the picture lies in the framebuffer this frame (all of it when native).
    Letterbox picture() const { return placed; }
    // True while the scene is drawn at the picture's own size to the whole framebuffer.
    bool native() const { return !fitted; }

private:
    int pictureWidth, pictureHeight;
    int framebufferWidth = 0, framebufferHeight = 0;
    Letterbox placed{0, 0, 0, 0};
    bool fitted = false;    // drawn into a letterbox of another framebuffer size
    bool snapped = false;   // a whole-number scale above one: the sprite shader snaps
    bool swapped = false;   // the picture shader stands in for the sprite shader
    PictureShader scaler;
    AreaTextures copies;  // of the textures drawn while pixels are mixed
    Shader sprite;  // the registry's sprite shader while the picture shader stands in

    // The picture shader in the sprite shader's place, set up for this
    // frame's fit; at a whole-number scale it reads texels as they are.
    void swapInPictureShader(bool wholeScale);
    void putBackSpriteShader();
    void clearBars();
};
