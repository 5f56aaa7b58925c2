#pragma once
// Reading and replacing a small file whole. A replacement is written to a
// fresh file in the same folder, flushed to the disk and renamed over the old
// one, so a full disk, a failed write or a crash midway leaves the old file
// exactly as it was (or no file, where there was none), never a cut one.

#include <string>

// The file's whole contents into contents. False when it cannot be read,
// with the system's error number in error (ENOENT for no file).
bool readWholeFile(const std::string& path, std::string& contents, int& error);

// Replaces the file at path (made if missing, with the permissions the old
// one had, else the umask's) by contents, or leaves it untouched and returns
// false with the system's error number in error; no scratch file is left either
// way, unless the process is killed midway. As with any rename, the folder's
// permissions decide, not the old file's.
bool replaceWholeFile(const std::string& path, const std::string& contents, int& error);
