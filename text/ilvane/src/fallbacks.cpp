// Manifest fallbacks: a spine item or picture of a type the reader cannot
// show (or a page that needs scripts) names, with its fallback attribute, another item to show instead;
// the chain is followed to the first item of a type the reader shows.
#include <unordered_set>

#include "package.h"

namespace ilvane {
namespace {

bool isContentDocument(const std::u16string& mediaType) {
  return mediaType == u"application/xhtml+xml" || mediaType == u"text/html" || mediaType == u"image/svg+xml";
}

// A page the reader shows as its author meant: scripts do not run here.
bool isShownPage(const ManifestItem& item) { return isContentDocument(item.mediaType) && !item.scripted; }

bool isCorePicture(const std::u16string& mediaType) {
  return mediaType == u"image/gif" || mediaType == u"image/jpeg" || mediaType == u"image/png" ||
         mediaType == u"image/svg+xml" || mediaType == u"image/webp";
}

// The first item from `item` along its fallback chain whose type `shown`
// accepts; null when the chain ends, loops or names a missing item.
template <typename Shown>
const ManifestItem* shownFallback(const EpubPackage& package, const ManifestItem& item, Shown shown) {
  std::unordered_set<const ManifestItem*> seen;
  for (const ManifestItem* at = &item; at && seen.insert(at).second; at = package.findItem(at->fallback))
    if (shown(*at)) return at;
  return nullptr;
}

}  // namespace

void applySpineFallbacks(EpubPackage& package) {
  for (std::u16string& idref : package.spine) {
    const ManifestItem* item = package.findItem(idref);
    // An item without a fallback stays, whatever its type says: books made
    // by other tools often give a content document a wrong type.
    if (!item || item->fallback.empty() || isShownPage(*item)) continue;
    if (const ManifestItem* shown = shownFallback(package, *item, isShownPage)) idref = shown->id;
  }
}

std::unordered_map<std::u16string, std::u16string> pictureFallbacks(const EpubPackage& package,
                                                                    std::u16string_view folder) {
  std::unordered_map<std::u16string, std::u16string> paths;
  for (const auto& [id, item] : package.manifest) {
    if (item.fallback.empty() || isCorePicture(item.mediaType) || !item.mediaType.starts_with(u"image/")) continue;
    auto corePicture = [](const ManifestItem& at) { return isCorePicture(at.mediaType); };
    if (const ManifestItem* shown = shownFallback(package, item, corePicture))
      paths[resolvePackagePath(folder, item.href)] = resolvePackagePath(folder, shown->href);
  }
  return paths;
}

}  // namespace ilvane
