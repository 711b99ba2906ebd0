// Opening a book: the container names the package document, the package
// document gives the metadata, the manifest and the spine, and the
// navigation document it names gives the table of contents.  Every file
// comes from the host's read-file callback; a package or navigation
// document that does not parse simply leaves the model empty.
#include <algorithm>
#include <unordered_map>

#include "font_obfuscation.h"
#include "navigation_xml.h"
#include "platform/export_boundary.h"
#include "platform/text.h"
#include "reader.h"
#include "xml_names.h"
#include "xml_text.h"

namespace ilvane {
namespace {

using lumeno::XmlNode;

constexpr std::u16string_view kPackageMediaType = u"application/oebps-package+xml";
constexpr std::u16string_view kNavigationMediaType = u"application/x-dtbncx+xml";

// The first rootfile of the package media type: its path and media type.
bool findPackageDocument(const std::u16string& container, std::u16string& path, std::u16string& mediaType) {
  // The document stays held while its elements are read: a detached
  // element no longer sees the namespaces its ancestors declare.
  XmlNode document = parseDocumentElement(container, kContainer, u"container");
  XmlNode rootfiles = findElement(document, kContainer, u"rootfiles");
  // One pass with a shared position visits the rootfiles in order, as asking
  // for the first, second, ... one would, without starting over each time.
  int32_t position = 0;
  for (XmlNode rootfile = findElement(rootfiles, kContainer, u"rootfile", &position); !rootfile.isEmpty();
       rootfile = findElement(rootfiles, kContainer, u"rootfile", &position)) {
    if (attributeText(rootfile, u"media-type") == kPackageMediaType) {
      path = attributeText(rootfile, u"full-path");
      mediaType = kPackageMediaType;
      return true;
    }
  }
  return false;
}

std::u16string* metadataField(DublinCore& dc, std::u16string_view name) {
  const std::pair<std::u16string_view, std::u16string*> fields[] = {
      {u"contributor", &dc.contributor},
      {u"title", &dc.title},
      {u"creator", &dc.creator},
      {u"subject", &dc.subject},
      {u"description", &dc.description},
      {u"publisher", &dc.publisher},
      {u"type", &dc.type},
      {u"format", &dc.format},
      {u"source", &dc.source},
      {u"language", &dc.language},
      {u"relation", &dc.relation},
      {u"coverage", &dc.coverage},
      {u"rights", &dc.rights},
  };
  for (auto [fieldName, field] : fields) {
    if (fieldName == name) return field;
  }
  return nullptr;
}

// A book made by other tools lists its translator or illustrator as a
// second creator and its subtitle as a second title: the first of those two
// in document order is the book's.
bool firstOneCounts(std::u16string_view name) { return name == u"title" || name == u"creator"; }

// Text the book marks right-to-left (on its element, else on the package)
// is kept between the marks that isolate it as right-to-left, so it reads
// in its direction wherever it is shown; "auto" or no direction leave it to
// the text's own first letter, as the interface does with any text.  Codes
// (language, identifier, date...) are not text to read and stay as written.
std::u16string inItsDirection(std::u16string value, std::u16string_view name, const XmlNode& element,
                              std::u16string_view packageDirection) {
  static constexpr std::u16string_view kReadText[] = {u"title",       u"creator",   u"contributor",
                                                      u"description", u"publisher", u"subject"};
  if (std::find(std::begin(kReadText), std::end(kReadText), name) == std::end(kReadText)) return value;
  std::u16string direction = attributeText(element, u"dir");
  if (direction.empty()) direction = packageDirection;
  if (direction != u"rtl" || value.empty()) return value;
  return u"\u2067" + value + u"\u2069";
}

// Rendition metas refining one itemref, by the itemref's id: what they say
// in the words of the itemref's own properties ("rendition:layout-pre-paginated").
using RefinedRenditions = std::unordered_map<std::u16string, std::u16string>;

// The rendering of pre-paginated books: a meta without `refines` speaks for
// the whole book, the first of each property counting; one that refines an
// itemref ("#id") speaks for that spine item alone, as some tools give single
// pages their own layout, and never for the book.
void readRendition(const XmlNode& meta, EpubPackage& package, RefinedRenditions& refined) {
  const std::u16string property = attributeText(meta, u"property");
  const bool layout = property == u"rendition:layout";
  if (!layout && property != u"rendition:spread") return;
  const std::u16string value = collapsedWhiteSpace(firstText(meta));
  const std::u16string refines = attributeText(meta, u"refines");
  if (refines.empty()) {
    std::u16string& field = layout ? package.layout : package.spread;
    if (field.empty()) field = value;
    return;
  }
  // A value of several words is no value of these properties: kept, it would
  // read as more than one property.
  if (refines.size() < 2 || refines.front() != u'#' || value.empty() || value.find(u' ') != std::u16string::npos)
    return;
  refined[refines.substr(1)] += u' ' + property + u'-' + value;
}

void readMetadata(const XmlNode& metadata, std::u16string_view packageDirection, EpubPackage& package,
                  RefinedRenditions& refined) {
  for (int32_t i = 0; i < metadata.childCount(); ++i) {
    XmlNode element = metadata.childAt(i);
    std::u16string name, value;
    if (isElement(element, kPackage, u"meta")) {
      name = attributeText(element, u"name");
      value = attributeText(element, u"content");
      readRendition(element, package, refined);
    } else if (isElement(element, kDublinCore, localNameOf(element))) {
      name = localNameOf(element);
      value = firstText(element);
    }
    value = inItsDirection(collapsedWhiteSpace(value), name, element, packageDirection);
    // The identifier element that the package names as its unique
    // identifier does not fill the field; any other identifier does.
    if (name == u"identifier") {
      if (package.uuidIdentifier.empty() && lumeno::startsWithIgnoreCase(value, u"urn:uuid:"))
        package.uuidIdentifier = value;
      if (attributeText(element, u"id") != package.uniqueIdentifier)
        package.metadata.identifier = value;
      else if (package.uniqueIdentifierValue.empty())
        package.uniqueIdentifierValue = value;
    } else if (std::u16string* field = metadataField(package.metadata, name)) {
      if (!firstOneCounts(name) || field->empty()) *field = value;
    }
  }
}

bool hasProperty(std::u16string_view properties, std::u16string_view wanted) {
  size_t start = 0;
  while (start < properties.size()) {
    size_t end = std::min(properties.find_first_of(u" \t\r\n", start), properties.size());
    if (properties.substr(start, end - start) == wanted) return true;
    start = end + 1;
  }
  return false;
}

void readManifest(const XmlNode& manifest, EpubPackage& package) {
  for (int32_t i = 0; i < manifest.childCount(); ++i) {
    XmlNode item = manifest.childAt(i);
    const char16_t* id = item.attribute(u"id");
    const char16_t* href = item.attribute(u"href");
    if (!id || !href) continue;
    // An href that does not decode names no file: the item is left out as
    // one without an href would be.
    // A fragment names a place in the file, not the file (some tools write
    // one manifest item per section: "about.xhtml#o8").
    std::u16string_view file(href);
    file = file.substr(0, file.find(u'#'));
    std::optional<std::u16string> decoded = decodeHref(file);
    if (!decoded) continue;
    std::u16string mediaType = attributeText(item, u"media-type");
    if (mediaType == kNavigationMediaType) package.navigationHref = href;
    const std::u16string properties = attributeText(item, u"properties");
    if (hasProperty(properties, u"nav") && package.navDocumentHref.empty()) package.navDocumentHref = *decoded;
    package.manifest[id] = ManifestItem{id, std::move(*decoded), std::move(mediaType), attributeText(item, u"fallback"),
                                        hasProperty(properties, u"scripted")};
  }
}

void readSpine(const XmlNode& spine, const RefinedRenditions& refined, EpubPackage& package) {
  package.toc = attributeText(spine, u"toc");
  package.pageProgression = attributeText(spine, u"page-progression-direction");
  for (int32_t i = 0; i < spine.childCount(); ++i) {
    const XmlNode itemref = spine.childAt(i);
    const char16_t* idref = itemref.attribute(u"idref");
    if (!idref || !*idref) continue;
    package.spine.push_back(idref);
    // The itemref's own properties come first, so they win over a refining meta.
    std::u16string properties = attributeText(itemref, u"properties");
    if (auto found = refined.find(attributeText(itemref, u"id")); found != refined.end()) properties += found->second;
    package.spineProperties.push_back(std::move(properties));
  }
}

std::unique_ptr<EpubPackage> readPackageDocument(const std::u16string& text) {
  auto package = std::make_unique<EpubPackage>();
  XmlNode root = parseDocumentElement(text, kPackage, u"package");
  package->version = attributeText(root, u"version");
  package->uniqueIdentifier = attributeText(root, u"unique-identifier");
  RefinedRenditions refined;
  readMetadata(findElement(root, kPackage, u"metadata"), attributeText(root, u"dir"), *package, refined);
  readManifest(findElement(root, kPackage, u"manifest"), *package);
  readSpine(findElement(root, kPackage, u"spine"), refined, *package);
  return package;
}

void readNavigationDocument(const EpubReader& reader, const std::u16string& folder, EpubPackage& package) {
  std::u16string href = package.navigationHref;
  if (href.empty()) {
    if (const ManifestItem* toc = package.findItem(package.toc)) href = toc->href;
  }
  const uint8_t* data;
  uint32_t size;
  if (!href.empty()) {
    if (readHostFile(reader, resolvePackagePath(folder, href), &data, &size))
      readNavigation(decodePackageXml(data, size), package.navigation);
    return;
  }
  // No NCX: the contents come from the EPUB 3 navigation document.
  if (package.navDocumentHref.empty()) return;
  const std::u16string navPath = resolvePackagePath(folder, package.navDocumentHref);
  if (readHostFile(reader, navPath, &data, &size)) {
    readNavDocument(decodePackageXml(data, size),
                    packageFolderOf(resolvePackagePath(u"", package.navDocumentHref)), package.navigation);
  }
}

}  // namespace
}  // namespace ilvane

using namespace ilvane;

LUMENO_API const char16_t* EpubReader_readContainer(EpubReader* reader, const uint8_t* data, uint32_t size) {
  if (!reader) return nullptr;
  return lumeno::guarded<const char16_t*>(nullptr, [&]() -> const char16_t* {
    std::lock_guard guard(reader->lock);
    // One reader opens one book: a second container would leave items and
    // records of two books mixed.
    if (reader->package) return nullptr;
    std::u16string path, mediaType;
    if (!findPackageDocument(decodePackageXml(data, size), path, mediaType)) return nullptr;
    const uint8_t* packageData;
    uint32_t packageSize;
    if (!readHostFile(*reader, path, &packageData, &packageSize)) return nullptr;
    std::unique_ptr<EpubPackage> package = readPackageDocument(decodePackageXml(packageData, packageSize));
    readNavigationDocument(*reader, packageFolderOf(path), *package);
    const uint8_t* encryption;
    uint32_t encryptionSize;
    if (readHostFile(*reader, u"META-INF/encryption.xml", &encryption, &encryptionSize)) {
      reader->fonts = readObfuscatedFonts(decodePackageXml(encryption, encryptionSize), package->uniqueIdentifierValue,
                                          package->uuidIdentifier);
    }
    return openPackage(*reader, std::move(path), std::move(mediaType), std::move(package));
  });
}
