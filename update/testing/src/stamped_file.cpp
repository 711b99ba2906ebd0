// Builds the stand-in program files; see stamped_file.h.
#include "update/testing/stamped_file.h"

#include <elf.h>

#include <cstring>
#include <string>

#include "testing/scratch.h"

namespace lumeno::update::testing {

namespace {
// Copies the value's bytes as they lie in memory, so T has to be a plain type without pointers or
// padding that matters.
template <typename T>
void append(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}
}  // namespace

void writeStampedFile(const std::filesystem::path& path, std::optional<VersionNumbers> version,
                      std::string_view payload) {
  std::string notes;
  // Without a version `notes` stays empty and the note section below gets size 0.
  if (version) {
    append(notes, uint32_t{7});   // name size, "Lumeno" and its zero
    append(notes, uint32_t{16});  // four numbers
    append(notes, uint32_t{1});
    // The length is passed because a plain C string would end at the first zero. The eighth byte
    // pads the name to a multiple of 4.
    notes.append("Lumeno\0\0", 8);
    append(notes, version->places);
  }
  std::string body = notes;
  // Zeros then fill the body to a multiple of 8, which keeps the section table aligned. A 36-byte
  // note and a 10-byte payload make 46, padded to 48, so the table starts at 64 + 48 = 112.
  body.append(payload);
  while (body.size() % 8) body.push_back('\0');

  Elf64_Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = ELFCLASS64;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_EXEC;
  header.e_machine = EM_X86_64;
  header.e_version = EV_CURRENT;
  header.e_ehsize = sizeof(Elf64_Ehdr);
  header.e_shentsize = sizeof(Elf64_Shdr);
  header.e_shnum = 2;
  header.e_shoff = sizeof(Elf64_Ehdr) + body.size();

  // ELF reserves section 0 as an empty entry, so the note is section 1.
  Elf64_Shdr none{};
  Elf64_Shdr note{};
  note.sh_type = SHT_NOTE;
  note.sh_offset = sizeof(Elf64_Ehdr);
  // Counts the note alone; payload and padding lie outside any section.
  note.sh_size = notes.size();
  note.sh_addralign = 4;

  std::string file;
  append(file, header);
  file += body;
  append(file, none);
  append(file, note);
  lumeno::testing::writeFile(path, file);
}

}  // namespace lumeno::update::testing
