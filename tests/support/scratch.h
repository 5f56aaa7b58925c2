#pragma once
// Scratch files for tests, in a folder of the program's own below the system's
// temporary directory; the folder goes when the program ends (a crash leaves
// it). A death test's child keeps its files inside its parent's folder, so
// they go with the parent's.

#include <string>

// Writes contents to a fresh file named name and returns its path.
std::string scratchFile(const std::string& name, const std::string& contents);

// A path below the scratch folder that does not exist.
std::string missingFile(const std::string& name);
