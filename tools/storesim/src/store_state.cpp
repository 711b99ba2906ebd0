// Loading the fixture and naming its files safely; see store_state.h.
#include "store_state.h"

#include <fstream>
#include <stdexcept>

#include "update_stand_ins.h"

namespace lumeno::storesim {

// Throws when store.json cannot be read or parsed, with the path added to the parser's message.
// The folder is read through folder_, as the parameter has been moved from.
StoreState::StoreState(std::filesystem::path fixtureFolder) : folder_(std::move(fixtureFolder)) {
  const auto path = folder_ / "store.json";
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  try {
    document_ = Json::parse(in);
  } catch (const std::exception& error) {
    throw std::runtime_error(path.string() + ": " + error.what());
  }
  // Valid JSON may also be a list or a single value, but the look-ups find their lists by name.
  if (!document_.is_object()) throw std::runtime_error(path.string() + ": the top level is not an object");
  updateStandIn_ = standInOverProgram(folder_ / "update");
}

std::optional<std::filesystem::path> StoreState::fixtureFile(std::string_view subfolder,
                                                             std::string_view relativePath) const {
  std::filesystem::path path = folder_ / subfolder;
  size_t start = 0;
  // The <= matters: an empty path, or one ending in "/", yields one last empty segment and is
  // refused. For "files/a.txt" start goes 0, 6, 12 and the loop ends.
  while (start <= relativePath.size()) {
    size_t end = relativePath.find('/', start);
    if (end == std::string_view::npos) end = relativePath.size();
    const std::string_view segment = relativePath.substr(start, end - start);
    // The leading-dot test covers "." and ".." as well as hidden names. Only relativePath is
    // checked, so subfolder must not come from a request.
    if (segment.empty() || segment[0] == '.' || segment.find('\\') != std::string_view::npos ||
        segment.find('\0') != std::string_view::npos)
      return std::nullopt;
    path /= std::string(segment);
    start = end + 1;
  }
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  return path;
}

const Json* StoreState::findMember(const Json& document, std::string_view memberNumber) {
  // Indexing a const document by a key it lacks is undefined, so contains() must come first.
  if (memberNumber.empty() || !document.contains("members")) return nullptr;
  for (const auto& member : document["members"]) {
    if (member.value("member_num", "") == memberNumber) return &member;
  }
  return nullptr;
}

std::string StoreState::nextNumber() { return std::to_string(++counter_); }

}  // namespace lumeno::storesim
