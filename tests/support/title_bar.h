#pragma once
// Where the panel's title bar lies against the framebuffer it is drawn on.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

// Whether a window's title bar lies within a width x height framebuffer (in
// the panel library's coordinates), or as much of it as fits: its top-left
// corner then at the framebuffer's.
inline ::testing::AssertionResult titleBarWithin(const ImGuiWindow& panel, float width,
                                                 float height) {
    const float right = panel.Pos.x + panel.Size.x, bottom = panel.Pos.y + panel.TitleBarHeight();
    const bool across =
        panel.Pos.x >= 0 && (right <= width || (panel.Size.x > width && panel.Pos.x == 0));
    const bool down = panel.Pos.y >= 0 &&
                      (bottom <= height || (panel.TitleBarHeight() > height && panel.Pos.y == 0));
    if (across && down) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the title bar spans (" << panel.Pos.x << ", " << panel.Pos.y << ") to (" << right
           << ", " << bottom << ") of a " << width << " x " << height << " framebuffer";
}
