// Whether a program file is in use: a process of this user runs it or has
// it mapped (a shared library it loaded).  Read from /proc.
#pragma once

#include <filesystem>
#include <vector>

namespace lumeno::update {

// True when a process of this user other than this one executes or maps
// one of `files` (compared as canonical paths).
bool anyFileInUse(const std::vector<std::filesystem::path>& files);

}  // namespace lumeno::update
