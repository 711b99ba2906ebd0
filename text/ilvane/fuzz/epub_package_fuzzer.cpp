// Opens a book from hostile bytes: the input is split at "\n--\n" into the
// container, the package document, the navigation document and one chapter
// (served as "OEBPS/content.opf", "OEBPS/toc.ncx" and "OEBPS/ch.xhtml"),
// then loaded over the scripted engine and asked for its records and
// positions.  Nothing may crash or leak.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ilvane/epub_reader.h"

namespace {

std::map<std::u16string, std::string> files;

bool readFile(void*, const char16_t* path, const uint8_t** data, uint32_t* size) {
  auto found = files.find(path);
  if (found == files.end()) return false;
  *data = reinterpret_cast<const uint8_t*>(found->second.data());
  *size = uint32_t(found->second.size());
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    size_t separator = input.find("\n--\n", start);
    parts.emplace_back(input.substr(start, separator == std::string_view::npos ? separator : separator - start));
    if (separator == std::string_view::npos) break;
    start = separator + 4;
  }
  parts.resize(4);
  files = {{u"OEBPS/content.opf", parts[1]}, {u"OEBPS/toc.ncx", parts[2]}, {u"OEBPS/ch.xhtml", parts[3]}};

  EpubReaderSettings settings{};
  settings.readFile = readFile;
  settings.fontSize = u"10px";
  settings.pageWidth = 600;
  settings.pageHeight = 100;
  EpubReader* reader = EpubReader_new(&settings);
  EpubReader_readContainer(reader, reinterpret_cast<const uint8_t*>(parts[0].data()), uint32_t(parts[0].size()));
  EpubReader_getSpine(reader);
  EpubReader_getNavMap(reader);
  EpubReader_getNcxDocAuthor(reader);
  EpubReader_loadAll(reader, nullptr, nullptr);
  for (int32_t page = -1; page <= EpubReader_getPageCount(reader) + 1; ++page) {
    EpubReader_getPageMarkPosition(reader, EpubReader_getMarkablePosition(reader, page));
    EpubReader_getFileName(reader, page);
  }
  if (const EpubSpineList* spine = EpubReader_getSpine(reader); spine && spine->first) {
    const char16_t* href = spine->first->item->href;
    EpubReader_convertObjectIndexUTF16(reader, href, 3);
    EpubReader_getLink(reader, href, u"a");
  }
  EpubReader_free(&reader);
  return 0;
}
