// The update server's guard against stand-ins; see update_stand_ins.h.
#include "update_stand_ins.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <regex>

#include "platform/file_bytes.h"

namespace lumeno::storesim {
namespace {

// Finds the first file of an update manifest that would land under a program's name without being
// a loadable ELF file. standInOverProgram looks for the marker, reads update.xml and passes its
// text to standInInManifest, which picks the elements out with regular expressions and tests each
// file's destination name first and its served bytes second. Nothing is kept between calls.
std::string lastSegment(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Programs and libraries of the system are named without an extension
// ("Lumeno", "OrvikLoader") or as shared libraries ("libShelvane.so").
bool isProgramName(const std::string& name) {
  return name.find('.') == std::string::npos || name.ends_with(".so") || name.find(".so.") != std::string::npos;
}

// A 64-bit ELF file with a segment to load: a program or a library the
// system could run, not a header with a note.
bool isRunnable(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  Elf64_Ehdr header{};
  if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return false;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return false;
  // The loop steps through the table by the size of its own struct, so another entry size is
  // turned down rather than read at wrong offsets.
  if (header.e_phentsize != sizeof(Elf64_Phdr)) return false;
  for (Elf64_Half index = 0; index < header.e_phnum; ++index) {
    Elf64_Phdr segment{};
    // With a table at offset 64 and entries of 56 bytes, index 2 is read at 64 + 2 * 56 = 176.
    in.seekg(static_cast<std::streamoff>(header.e_phoff + index * sizeof segment));
    if (!in.read(reinterpret_cast<char*>(&segment), sizeof segment)) return false;
    if (segment.p_type == PT_LOAD) return true;
  }
  return false;
}

std::string attribute(const std::string& element, const char* name) {
  // The leading blank keeps a name from matching the tail of a longer one. An absent attribute and
  // an empty one both come back as an empty string.
  const std::regex pattern(std::string("\\s") + name + "=\"([^\"]*)\"");
  std::smatch found;
  return std::regex_search(element, found, pattern) ? found[1].str() : std::string();
}

std::optional<std::string> standInInManifest(const std::string& manifest, const std::filesystem::path& updateFolder) {
  // [\s\S] also crosses line breaks, and the lazy repeat stops at the first closing tag, so two
  // groups are not merged into one.
  const std::regex filesPattern("<files\\s[^>]*>([\\s\\S]*?)</files>");
  const std::regex filePattern("<file\\s[^>]*>");
  for (std::sregex_iterator files(manifest.begin(), manifest.end(), filesPattern), end; files != end; ++files) {
    const std::string opening = files->str().substr(0, files->str().find('>') + 1);
    // The files of this server only: ".../pc/files/GROUP".
    const std::string group = lastSegment(attribute(opening, "base_url"));
    const std::string inner = (*files)[1].str();
    for (std::sregex_iterator file(inner.begin(), inner.end(), filePattern); file != end; ++file) {
      const std::string uri = attribute(file->str(), "uri");
      const std::string destName = attribute(file->str(), "destName");
      // destName wins over uri: "reader.dat" sent as "Lumeno" is judged as "Lumeno".
      const std::string destination = lastSegment(destName.empty() ? uri : destName);
      const std::filesystem::path served = updateFolder / "files" / group / uri;
      if (uri.empty() || !isProgramName(destination) || !std::filesystem::is_regular_file(served)) continue;
      if (!isRunnable(served)) return destination;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> standInOverProgram(const std::filesystem::path& updateFolder) {
  std::error_code error;
  // With the error code passed in, a failed lookup counts as no marker and the manifest is still
  // examined.
  if (std::filesystem::is_regular_file(updateFolder / kStandInProgramsMarker, error)) return std::nullopt;
  const std::optional<std::string> manifest = readFileBytes(updateFolder / "update.xml");
  return manifest ? standInInManifest(*manifest, updateFolder) : std::nullopt;
}

}  // namespace lumeno::storesim
