// Files whose names hold "\" beside their folder-split twins: "a\b.txt" in
// a folder, and "b.txt" in its subfolder "a", which the same text names
// when "\" is read as a separator ("a\b/c.txt", a file in the folder
// "a\b", has the twin "a/b/c.txt").  Each file holds its own path, so a
// test tells which of the two was read, and which are left after a delete.
#pragma once

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace lumeno::testing {

class BackslashTwins {
 public:
  explicit BackslashTwins(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // "<folder>/a\<name>", the whole name.
  std::filesystem::path whole(const std::string& name) const { return folder_ / ("a\\" + name); }
  // "<folder>/a/<name>", its twin.
  std::filesystem::path twin(const std::string& name) const { return folder_ / "a" / name; }

  // Writes both files of `name`, or only one of them.
  void make(const std::string& name, bool whole = true, bool twin = true) const {
    if (whole) write(this->whole(name));
    if (twin) write(this->twin(name));
  }

  // The files present, each by its path below the folder.
  std::set<std::string> files() const {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_))
      if (entry.is_regular_file()) found.insert(entry.path().lexically_relative(folder_).string());
    return found;
  }

 private:
  static void write(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << file.string();
  }

  std::filesystem::path folder_;
};

}  // namespace lumeno::testing
