// The package model of an opened book: what the package document and the
// navigation document say, and the two rules that turn a manifest href into
// the package path under which the host serves an entry and the engine knows
// a document.  Filled by the XML readers, read by every other part of the
// reader.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ilvane {

struct ManifestItem {
  std::u16string id;
  std::u16string href;  // percent-decoded
  std::u16string mediaType;
  std::u16string fallback;  // the id of the item to show when this one's type cannot be
  bool scripted = false;    // a page that needs scripts, which the reader does not run
};

// Dublin Core fields; empty text until the package sets them.
struct DublinCore {
  std::u16string title, creator, subject, description, publisher, contributor, type, format, identifier, source,
      language, relation, coverage, rights;
};

struct NavPoint {
  std::u16string id, className, playOrder;
  std::vector<std::u16string> labels;
  std::u16string contentSource;
  std::vector<NavPoint> children;
  int32_t descendantCount = 0;
};

struct Navigation {
  std::u16string title;
  std::vector<std::u16string> authors;
  std::vector<NavPoint> points;  // top level
  int32_t pointCount = 0;        // all levels
};

struct EpubPackage {
  std::u16string version;
  std::u16string uniqueIdentifier;
  std::u16string uniqueIdentifierValue;  // the text of the identifier it names
  std::u16string uuidIdentifier;         // the first identifier that is a urn:uuid
  DublinCore metadata;
  std::unordered_map<std::u16string, ManifestItem> manifest;  // by id, exact
  std::vector<std::u16string> spine;                          // idrefs in order
  std::u16string toc;                                         // the spine's toc attribute
  std::u16string pageProgression;                             // the spine's page-progression-direction
  // Beside spine: each itemref's properties, then what metas refining the
  // itemref say, in the same words.
  std::vector<std::u16string> spineProperties;
  std::u16string layout;                                      // rendition:layout, "pre-paginated" or not
  std::u16string spread;                                      // rendition:spread
  std::u16string navigationHref;                              // as written in the manifest
  std::u16string navDocumentHref;  // the EPUB 3 navigation document (properties "nav"), decoded
  Navigation navigation;

  const ManifestItem* findItem(const std::u16string& id) const {
    auto found = manifest.find(id);
    return found == manifest.end() ? nullptr : &found->second;
  }
};

// Where a pre-paginated page goes in a spread.
enum class SpreadSide { Either, Left, Right, Center };

// How the spine item at index is shown: pre-paginated or reflowable (its
// own property, the first if it names both, else the book's), whether it
// stands alone rather than in a spread (always, or in a portrait window),
// and the side its properties ask.
struct SpineRendition {
  bool prePaginated = false;
  bool alone = false;
  // Spreads only while the window is wider than tall (rendition:spread
  // landscape): in a portrait window each page stands alone.
  bool aloneInPortrait = false;
  SpreadSide side = SpreadSide::Either;
};
SpineRendition spineRendition(const EpubPackage& package, size_t index);

// The folder of a package path: up to and including its last "/", else empty.
std::u16string packageFolderOf(std::u16string_view packagePath);

// The package path of href relative to folder: "." is skipped, ".." takes
// the segment before it, every other segment is appended as written; a
// leading "/" means the package root.  A segment that happens to repeat the
// folder's is a folder of its own ("Text/Text/ch.xhtml" under "OEBPS/" is
// "OEBPS/Text/Text/ch.xhtml"), so no two hrefs collapse into one path.
std::u16string resolvePackagePath(std::u16string_view folder, std::u16string_view href);

// Percent-decodes an href ("+" is a space) as UTF-8; an href without "%" is
// returned unchanged.  Nothing when it decodes to a zero byte: cut there it
// would name another file than the one written.
std::optional<std::u16string> decodeHref(std::u16string_view href);

// Replaces each spine idref whose item the reader cannot show by the first
// content document along the item's fallback chain.
void applySpineFallbacks(EpubPackage& package);

// For each picture of a type the reader cannot draw that has a fallback
// picture it can: its package path (under `folder`) to the fallback's.
std::unordered_map<std::u16string, std::u16string> pictureFallbacks(const EpubPackage& package,
                                                                    std::u16string_view folder);

}  // namespace ilvane
