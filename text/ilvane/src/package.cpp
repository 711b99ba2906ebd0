// The package model's path rules, the opening of a book once its package
// document has been read, and the exports that hand the package's data to
// the host: mimetype, version, identifier, metadata and the spine list.
#include "package.h"

#include "platform/export_boundary.h"
#include "platform/text.h"
#include "reader.h"

namespace ilvane {
namespace {

// Cuts a path at its slashes and drops empty segments, so "a//b/" gives "a" and "b", and an empty
// text gives none. The segments are views into the text passed in, which must outlive them.
std::vector<std::u16string_view> splitSegments(std::u16string_view text) {
  std::vector<std::u16string_view> segments;
  size_t start = 0;
  while (start <= text.size()) {
    size_t slash = text.find(u'/', start);
    if (slash == std::u16string_view::npos) slash = text.size();
    if (slash > start) segments.push_back(text.substr(start, slash - start));
    start = slash + 1;
  }
  return segments;
}

// Must run after the package has been stored in the reader: the record copies no text but points
// into the strings of that package's metadata, so it is good only while they stay unchanged. The
// values are given by position and have to follow the field order of EpubPublicationMetadata.
void buildMetadataRecord(EpubReader& reader) {
  const DublinCore& dc = reader.package->metadata;
  reader.metadata = std::make_unique<EpubPublicationMetadata>(EpubPublicationMetadata{
      dc.title.c_str(),
      dc.creator.c_str(),
      dc.subject.c_str(),
      dc.description.c_str(),
      dc.publisher.c_str(),
      dc.contributor.c_str(),
      nullptr,
      dc.type.c_str(),
      dc.format.c_str(),
      dc.identifier.c_str(),
      dc.source.c_str(),
      dc.language.c_str(),
      dc.relation.c_str(),
      dc.coverage.c_str(),
      dc.rights.c_str(),
  });
}

// Font types as books write them: "font/ttf", "application/font-woff",
// "application/x-font-otf", "application/vnd.ms-opentype".
bool isFontMediaType(std::u16string_view mediaType) {
  const std::u16string type = lumeno::asciiLowered(mediaType);
  // The second test is needed for "application/vnd.ms-opentype", which has no "font" in it.
  return type.find(u"font") != std::u16string::npos || type.find(u"opentype") != std::u16string::npos;
}

}  // namespace

// Keeps the trailing slash: "OEBPS/content.opf" gives "OEBPS/", and a package document at the root
// gives an empty folder.
std::u16string packageFolderOf(std::u16string_view packagePath) {
  size_t slash = packagePath.rfind(u'/');
  return slash == std::u16string_view::npos ? std::u16string() : std::u16string(packagePath.substr(0, slash + 1));
}

// Joins an href to the package folder segment by segment, so "OEBPS/text/" with "../img/a.png"
// gives "OEBPS/img/a.png". Percent escapes are left as they are; decodeHref handles those.
std::u16string resolvePackagePath(std::u16string_view folder, std::u16string_view href) {
  // A leading slash means the path starts at the root, so the folder plays no part.
  if (!href.empty() && href.front() == u'/') return std::u16string(href.substr(1));
  std::vector<std::u16string_view> segments = splitSegments(folder);
  for (std::u16string_view segment : splitSegments(href)) {
    if (segment == u".") continue;
    if (segment == u"..") {
      // A ".." with nothing left to remove is dropped, so the path cannot climb above the root.
      if (!segments.empty()) segments.pop_back();
      continue;
    }
    segments.push_back(segment);
  }
  std::u16string path;
  for (std::u16string_view segment : segments) {
    if (!path.empty()) path += u'/';
    path += segment;
  }
  return path;
}

// Escapes stand for UTF-8 bytes, so they are all turned into bytes before the conversion:
// "%EA%B0%80" becomes the single character U+AC00.
std::optional<std::u16string> decodeHref(std::u16string_view href) {
  if (href.find(u'%') == std::u16string_view::npos) return std::u16string(href);
  bool cutAtZero = false;
  const std::string bytes = lumeno::percentDecodedBytes(href, lumeno::WideUnits::LowByte, &cutAtZero);
  // A name cut at a zero is refused as a whole, since the shortened one could match a different
  // file.
  if (cutAtZero) return std::nullopt;
  return lumeno::utf8ToUtf16(bytes);
}

const char16_t* openPackage(EpubReader& reader, std::u16string packagePath, std::u16string mediaType,
                            std::unique_ptr<EpubPackage> package) {
  reader.packagePath = std::move(packagePath);
  reader.packageMediaType = std::move(mediaType);
  // Reads the reader's copy because the parameter has just been moved from.
  reader.packageFolder = packageFolderOf(reader.packagePath);
  reader.items.clear();
  reader.itemsByPath.clear();
  reader.placesSpreads = false;
  applySpineFallbacks(*package);
  reader.pictureFallbacks = pictureFallbacks(*package, reader.packageFolder);
  reader.listedFiles.clear();
  reader.fontFiles.clear();
  for (const auto& [id, item] : package->manifest) {
    std::u16string path = resolvePackagePath(reader.packageFolder, item.href);
    // The font set takes its copy first, as the next line moves the path away.
    if (isFontMediaType(item.mediaType)) reader.fontFiles.insert(path);
    reader.listedFiles.insert(std::move(path));
  }
  for (size_t i = 0; i < package->spine.size(); ++i) {
    const ManifestItem* item = package->findItem(package->spine[i]);
    // A spine entry without a manifest item is left out, so from here on positions in reader.items
    // can be lower than those in the spine. That is why spineRendition is given i, the spine
    // position.
    if (!item) continue;
    EpubSpineItem added;
    added.path = resolvePackagePath(reader.packageFolder, item->href);
    added.rendition = spineRendition(*package, i);
    const SpineRendition& shown = added.rendition;
    // One item that asks for a placement is enough to set this for the whole book.
    reader.placesSpreads = reader.placesSpreads || shown.alone || shown.aloneInPortrait ||
                           shown.side == SpreadSide::Left || shown.side == SpreadSide::Right;
    EpubRender_setFixedLayout(reader.engine, added.path.c_str(), added.rendition.prePaginated);
    // The size before the push is the index the item is about to get. A path holds a list of
    // indexes because the spine may name the same file more than once.
    reader.itemsByPath[added.path].push_back(reader.items.size());
    reader.items.push_back(std::move(added));
  }
  reader.counts.reset(reader.items.size());
  EpubRender_setLanguage(reader.engine, package->metadata.language.c_str());
  // The parameter is null after this move, so everything that reads it comes earlier, while
  // buildMetadataRecord, which reads the reader's copy, comes after.
  reader.package = std::move(package);
  buildMetadataRecord(reader);
  return reader.packagePath.c_str();
}

}  // namespace ilvane

using namespace ilvane;

LUMENO_API bool EpubReader_readMimeType(EpubReader* reader, const uint8_t* data, uint32_t size) {
  if (!reader) return false;
  return lumeno::guarded(false, [&] {
    std::lock_guard guard(reader->lock);
    // Null data counts as empty text whatever size says. The content is stored without being
    // checked, so true does not mean that the type is the expected one.
    std::string_view bytes = data ? std::string_view(reinterpret_cast<const char*>(data), size) : std::string_view();
    reader->mimeType = lumeno::cp949ToUtf16(bytes);
    return true;
  });
}

// Gives null while no package is held. The pointer, like those of the next two getters, leads into
// the package's own string and lasts no longer than it.
LUMENO_API const char16_t* EpubReader_getPackageVersion(EpubReader* reader) {
  if (!reader || !reader->package) return nullptr;
  return reader->package->version.c_str();
}

LUMENO_API const char16_t* EpubReader_getPackageIdentifier(EpubReader* reader) {
  if (!reader || !reader->package) return nullptr;
  return reader->package->uniqueIdentifier.c_str();
}

LUMENO_API const char16_t* EpubReader_getPageProgression(EpubReader* reader) {
  if (!reader || !reader->package) return nullptr;
  return reader->package->pageProgression.c_str();
}

LUMENO_API const EpubPublicationMetadata* EpubReader_getPublicationMetadata(EpubReader* reader) {
  if (!reader || !reader->metadata) return nullptr;
  return reader->metadata.get();
}

// The list is built on the first call and handed out again afterwards. Its strings belong to the
// package, and each href is as the manifest writes it, not resolved against the folder.
LUMENO_API const EpubSpineList* EpubReader_getSpine(EpubReader* reader) {
  if (!reader) return nullptr;
  return lumeno::guarded<const EpubSpineList*>(nullptr, [&]() -> const EpubSpineList* {
    std::lock_guard guard(reader->lock);
    if (!reader->package) return nullptr;
    if (!reader->spineList) {
      const EpubPackage& package = *reader->package;
      auto record = std::make_unique<SpineListRecord>();
      for (const std::u16string& idref : package.spine) {
        if (const ManifestItem* item = package.findItem(idref)) {
          record->items.push_back(EpubManifestItem{item->id.c_str(), item->href.c_str(), item->mediaType.c_str()});
        }
      }
      // Nodes are linked only once both vectors have their final size, because growth could move
      // the elements and leave the pointers dangling. With three idrefs of which one is unknown,
      // two nodes result and the second ends the chain with null.
      record->nodes.resize(record->items.size());
      for (size_t i = 0; i < record->nodes.size(); ++i) {
        record->nodes[i].item = &record->items[i];
        record->nodes[i].next = i + 1 < record->nodes.size() ? &record->nodes[i + 1] : nullptr;
      }
      record->list.count = int32_t(record->nodes.size());
      // A spine without usable entries gives a list with count 0 and no first node, not a null
      // list.
      record->list.first = record->nodes.empty() ? nullptr : &record->nodes[0];
      // Stored last, so a failure while building leaves no half-made list behind and the next call
      // starts afresh.
      reader->spineList = std::move(record);
    }
    return &reader->spineList->list;
  });
}
