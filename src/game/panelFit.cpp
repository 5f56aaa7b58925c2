#include "game/panelFit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <backends/imgui_impl_opengl3.h>
#include <imgui_internal.h>

namespace {

const float defaultFontPixels = 13.0f;  // the library's own font at scale 1

// The layout file's section for the picture the panel was laid out on.
const char* const kPictureSection = "quarrydelvePicture";

void* openPictureEntry(ImGuiContext*, ImGuiSettingsHandler* handler, const char* /*name*/) {
    return handler->UserData;
}

// The whole-pixel top-left nearest to at that keeps a title bar width wide
// within the library's display, or as much of it as fits, from its top-left
// corner; a display with no pixels (a minimised window) holds nothing in.
ImVec2 withTitleBarShown(ImVec2 at, float width) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const ImVec2 nearest(std::round(at.x), std::round(at.y));
    if (!(display.x > 0.0f && display.y > 0.0f)) return nearest;
    const float height = ImGui::GetFrameHeight();  // a title bar's, in this frame's font
    return ImVec2(std::clamp(nearest.x, 0.0f, std::max(std::floor(display.x - width), 0.0f)),
                  std::clamp(nearest.y, 0.0f, std::max(std::floor(display.y - height), 0.0f)));
}

}  // namespace

void PanelFit::keepInLayoutFile() {
    ImGuiSettingsHandler handler;
    handler.TypeName = kPictureSection;
    handler.TypeHash = ImHashStr(kPictureSection);
    handler.ReadOpenFn = openPictureEntry;
    handler.ReadLineFn = [](ImGuiContext*, ImGuiSettingsHandler*, void* entry, const char* line) {
        PanelFit& fit = *static_cast<PanelFit*>(entry);
        float scale = 0.0f, x = 0.0f, y = 0.0f;
        if (std::sscanf(line, "Scale=%f", &scale) == 1 && scale >= minimumScale &&
            scale <= maximumSavedScale)
            fit.savedScale = scale;
        if (std::sscanf(line, "Origin=%f,%f", &x, &y) == 2 && std::isfinite(x) && std::isfinite(y))
            fit.savedOrigin = ImVec2(x, y);
    };
    handler.WriteAllFn = [](ImGuiContext*, ImGuiSettingsHandler* handler, ImGuiTextBuffer* out) {
        const PanelFit& fit = *static_cast<const PanelFit*>(handler->UserData);
        out->appendf("[%s][Picture]\nScale=%.6f\nOrigin=%.1f,%.1f\n\n", kPictureSection,
                     fit.current, fit.origin.x, fit.origin.y);
    };
    handler.UserData = this;
    ImGui::GetCurrentContext()->SettingsHandlers.push_back(handler);
}

void PanelFit::fit(ImVec2 pictureOrigin, float pictureScale) {
    if (!(pictureScale > 0.0f)) return;
    const float wanted = std::max(pictureScale, minimumScale);
    const bool rescaled = std::fabs(wanted - current) > 1e-4f;
    if (rescaled || pictureOrigin.x != origin.x || pictureOrigin.y != origin.y) {
        moved = true;
        movedFrom = origin;
        movedBy = wanted / current;
    }
    origin = pictureOrigin;
    if (!rescaled) return;
    current = wanted;
    rebuildFontAndStyle();
}

void PanelFit::rebuildFontAndStyle() {
    ImGuiIO& io = ImGui::GetIO();
    // The backend uploads the atlas on its first frame; after that it is redone here.
    const bool uploaded = io.Fonts->TexID != nullptr;
    if (uploaded) ImGui_ImplOpenGL3_DestroyFontsTexture();
    io.Fonts->Clear();
    ImFontConfig font;
    font.SizePixels = defaultFontPixels * current;
    io.Fonts->AddFontDefault(&font);
    if (uploaded) ImGui_ImplOpenGL3_CreateFontsTexture();
    ImGuiStyle base;
    ImGui::StyleColorsDark(&base);
    ImGuiStyle style = base;
    style.ScaleAllSizes(current);
    // The library rounds these down to whole pixels; unrounded, the rows shrink
    // as evenly as the font does (the library still puts each row on a whole pixel).
    for (ImVec2 ImGuiStyle::*spacing : {&ImGuiStyle::WindowPadding, &ImGuiStyle::FramePadding,
                                        &ImGuiStyle::ItemSpacing, &ImGuiStyle::ItemInnerSpacing})
        style.*spacing = ImVec2((base.*spacing).x * current, (base.*spacing).y * current);
    ImGui::GetStyle() = style;
}

void PanelFit::adoptSavedLayout() {
    if (seen) return;
    const ImGuiWindowSettings* saved = ImGui::FindWindowSettings(ImHashStr(title));
    if (saved == nullptr) return;
    seen = true;
    position = ImVec2(saved->Pos.x, saved->Pos.y);
    size = ImVec2(saved->Size.x, saved->Size.y);
    moved = true;
    movedFrom = savedOrigin;
    movedBy = current / savedScale;
}

void PanelFit::placeNextWindow(ImVec2 firstUsePosition, ImVec2 firstUseSize) {
    const float width = placeThisFrame(firstUsePosition, firstUseSize);
    // Set every frame, so the library's own clamp (which keeps only a corner
    // in view) never moves it; on whole pixels, which the library keeps as they are.
    shown = withTitleBarShown(position, width);
    ImGui::SetNextWindowPos(shown, ImGuiCond_Always);
}

float PanelFit::placeThisFrame(ImVec2 firstUsePosition, ImVec2 firstUseSize) {
    adoptSavedLayout();
    const bool follow = seen && moved;
    moved = false;
    if (!seen) {
        position = ImVec2(origin.x + firstUsePosition.x * current,
                          origin.y + firstUsePosition.y * current);
        ImGui::SetNextWindowSize(ImVec2(firstUseSize.x * current, firstUseSize.y * current),
                                 ImGuiCond_FirstUseEver);
        return firstUseSize.x * current;
    }
    // Dragged, or resized from a left or top edge, since it was put in place:
    // the player's place for it, as far as the framebuffer shows it.
    const ImGuiWindow* window = ImGui::FindWindowByName(title);
    if (window != nullptr && (window->Pos.x != shown.x || window->Pos.y != shown.y))
        position = withTitleBarShown(window->Pos, size.x);
    if (!follow) return size.x;
    position = ImVec2(origin.x + (position.x - movedFrom.x) * movedBy,
                      origin.y + (position.y - movedFrom.y) * movedBy);
    if (movedBy == 1.0f) return size.x;
    // The height fits the rescaled rows again (the remembered one may be a
    // first frame's, before the rows were laid out).
    ImGui::SetNextWindowSize(ImVec2(size.x * movedBy, 0.0f), ImGuiCond_Always);
    return size.x * movedBy;
}

void PanelFit::remember() {
    seen = true;
    size = ImGui::GetCurrentWindow()->SizeFull;  // its open size, even while collapsed
}
