// Whether a program file is in use: a process of this user runs it or has
// it mapped (a shared library it loaded).  Read from /proc.
#pragma once

#include <filesystem>
#include <vector>

namespace lumeno::update {

// Those of `files` (compared as canonical paths) that a process of this
// user other than this one executes or maps, in the order given.  One walk
// of the processes serves the whole list.
std::vector<std::filesystem::path> filesInUse(const std::vector<std::filesystem::path>& files);

// True when one of `files` is in use as above.
bool anyFileInUse(const std::vector<std::filesystem::path>& files);

}  // namespace lumeno::update
