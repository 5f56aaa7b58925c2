#pragma once
// The panel library's layout file, read and written by the game instead of
// the library (whose own saving rewrites the file in place, so a full disk
// cuts it): read once before the panel's first frame, written whole or not at
// all (replaceWholeFile) at the library's own moments, its saving interval
// after a change and at shutdown. A missing file is a first start; an empty
// one holds no layout; a file that cannot be read or written is named with
// the reason in one line on standard output, and the game carries on.

#include <string>
#include <utility>

class LayoutFile {
public:
    // The file, relative to the working folder; empty keeps none (nothing is
    // read or written), for tests that must not touch the run folder's.
    std::string path;

    explicit LayoutFile(std::string path) : path(std::move(path)) {}

    // Turns the library's own file handling off; once, after the panel
    // library's context is made.
    static void takeOverFromLibrary();
    // Before every ImGui::NewFrame, after the game's own layout sections are
    // registered: the first call reads the file into the library.
    void loadOnce();
    // After the frame's ImGui::Render: writes the layout when the library asks
    // for it (io.WantSaveIniSettings, its saving interval after a change).
    void saveIfAsked();
    // At shutdown, before the panel library's context goes: writes the
    // layout, if it was ever read (so a game that drew no frame leaves the
    // file alone).
    void save();

private:
    bool loaded = false;
};
