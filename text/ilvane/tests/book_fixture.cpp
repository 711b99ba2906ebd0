// The in-memory host and test books of book_fixture.h.
#include "book_fixture.h"

#include "package.h"
#include "reader.h"

namespace ilvane::testing {
namespace {

// Counts and logs the path before looking it up, so refused reads show as well. The bytes handed
// out are the map's own, good until that entry is changed or erased.
bool readFile(void* userData, const char16_t* path, const uint8_t** data, uint32_t* size) {
  auto* host = static_cast<Host*>(userData);
  ++host->readCount;
  host->readPaths.push_back(path);
  auto found = host->files.find(path);
  if (found == host->files.end()) return false;
  *data = reinterpret_cast<const uint8_t*>(found->second.data());
  *size = uint32_t(found->second.size());
  return true;
}

// Leaves readCount and readPaths alone, so a test can tell asking for a size from reading.
bool fileSize(void* userData, const char16_t* path, uint32_t* size) {
  const auto& files = static_cast<Host*>(userData)->files;
  auto found = files.find(path);
  if (found == files.end()) return false;
  *size = uint32_t(found->second.size());
  return true;
}

void releaseFile(void* userData, const char16_t* path) { static_cast<Host*>(userData)->released.push_back(path); }

}  // namespace

EpubReaderSettings Host::settings() {
  EpubReaderSettings settings{};
  settings.readFile = readFile;
  settings.releaseFile = releaseFile;
  settings.fileSize = fileSize;
  // The callbacks cast this pointer back to Host, so the host must stay at its address while a
  // reader uses the settings.
  settings.userData = this;
  settings.fontFamily = u"Nanum Gothic";
  settings.fontSize = u"10px";
  settings.lineHeight = u"14px";
  settings.pageWidth = 600;
  settings.pageHeight = 100;
  return settings;
}

TestBook::TestBook(const std::vector<SpineEntry>& spine) {
  auto package = std::make_unique<EpubPackage>();
  for (size_t i = 0; i < spine.size(); ++i) {
    // Entries get the ids "itema", "itemb" and so on, which tie the spine to the manifest.
    std::u16string id = u"item" + std::u16string(1, char16_t(u'a' + i));
    package->manifest[id] = ManifestItem{id, spine[i].href, u"application/xhtml+xml", {}};
    package->spine.push_back(id);
    package->spineProperties.push_back(spine[i].properties);
    // An entry with an empty script stays in the manifest and spine but not among the files, so
    // readFile refuses it.
    if (!spine[i].script.empty()) host_.files[resolvePackagePath(u"OEBPS/", spine[i].href)] = spine[i].script;
  }
  // Comes after the loop, so the host can already serve the documents when the package is opened.
  EpubReaderSettings settings = host_.settings();
  reader_ = EpubReader_new(&settings);
  openPackage(*reader_, u"OEBPS/content.opf", u"application/oebps-package+xml", std::move(package));
}

// The reader goes before the host_ member is destroyed, so callbacks made while freeing still find
// their host.
TestBook::~TestBook() { EpubReader_free(&reader_); }

}  // namespace ilvane::testing
