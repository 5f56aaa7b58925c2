#pragma once
// Keeps the tuning panel the same share of the picture at every screen size:
// its font and every size of its style follow the picture's scale (1 at
// 1920 x 1080, where the library's defaults stay untouched), and when the
// picture moves or its scale changes (a window switch or resize) the panel
// keeps its place and width relative to the picture, its height fitting the
// rescaled rows. The panel is drawn at the framebuffer's own resolution, so
// the library's mouse coordinates hit it exactly. The layout file keeps the
// picture's scale and place beside the panel's, so a layout saved at another
// size (a window, another screen) comes back moved and scaled with the
// picture, as a switch would move it; a file without them was saved at
// 1920 x 1080. Whatever the framebuffer's size, the saved layout or the
// player's drag, the panel's title bar is kept within the framebuffer (as
// much of it as fits, from its left end, in the smallest windows), so the
// panel can always be reached; where the framebuffer alone held it in, it
// goes back to its own place once the framebuffer has room again. Needs the
// panel library and its OpenGL 3 backend started.

#include <imgui.h>

class PanelFit {
public:
    // Below this the font gets too small to read; smaller windows crop instead.
    static constexpr float minimumScale = 0.6f;
    // The largest picture scale a layout file is believed: a picture sixteen
    // times 1920 x 1080. A saved scale outside minimumScale to this, or a
    // saved place that is not finite, is not the game's and is ignored.
    static constexpr float maximumSavedScale = 16.0f;

    // For the panel window of this title.
    explicit PanelFit(const char* panelTitle) : title(panelTitle) {}

    // Before ImGui::NewFrame: the picture's top-left and scale in the panel's
    // own (window) coordinates. Rebuilds the font and the style when the scale
    // changed; an empty picture (a minimised window) changes nothing.
    void fit(ImVec2 pictureOrigin, float pictureScale);
    // Once, before the first frame: keeps the picture's scale and place in the
    // layout file, beside the panel's.
    void keepInLayoutFile();
    // After ImGui::NewFrame, before the panel's Begin: its first-use place and
    // size (width, height at scale 1; a height of 0 fits the contents), or its
    // place and width following the picture after it moved or rescaled, or
    // where the player moved it; in every case with its title bar within
    // the framebuffer (the library's display).
    void placeNextWindow(ImVec2 firstUsePosition, ImVec2 firstUseSize);
    // Between the panel's Begin and End: remembers its size.
    void remember();

private:
    float current = 1.0f;
    ImVec2 origin{0.0f, 0.0f};
    // The picture moved or rescaled since the last frame: from where, by how much.
    bool moved = false;
    ImVec2 movedFrom{0.0f, 0.0f};
    float movedBy = 1.0f;
    bool seen = false;  // the panel has been drawn once
    // Its own place, which the framebuffer's edges may hold it from, and its open size.
    ImVec2 position{0.0f, 0.0f}, size{0.0f, 0.0f};
    ImVec2 shown{0.0f, 0.0f};  // where it was put last, within the framebuffer
    // The panel's title, and the picture's scale and place its saved layout was laid at.
    const char* title;
    float savedScale = 1.0f;
    ImVec2 savedOrigin{0.0f, 0.0f};

    void rebuildFontAndStyle();
    // On the first frame: a saved layout is followed from where it was saved.
    void adoptSavedLayout();
    // Its own place this frame, and the width it is shown at.
    float placeThisFrame(ImVec2 firstUsePosition, ImVec2 firstUseSize);
};
