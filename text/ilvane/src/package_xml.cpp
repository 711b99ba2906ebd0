// Opening a book: the container names the package document, the package
// document gives the metadata, the manifest and the spine, and the
// navigation document it names gives the table of contents.  Every file
// comes from the host's read-file callback; a package or navigation
// document that does not parse simply leaves the model empty.
#include <algorithm>

#include "navigation_xml.h"
#include "platform/export_boundary.h"
#include "reader.h"
#include "xml_text.h"

namespace ilvane {
namespace {

using lumeno::XmlNode;

constexpr std::u16string_view kPackageMediaType = u"application/oebps-package+xml";
constexpr std::u16string_view kNavigationMediaType = u"application/x-dtbncx+xml";

// The first rootfile of the package media type: its path and media type.
bool findPackageDocument(const std::u16string& container, std::u16string& path, std::u16string& mediaType) {
  XmlNode rootfiles = XmlNode::parse(container.c_str(), u"container").findChild(u"rootfiles");
  // One pass with a shared position visits the rootfiles in order, as asking
  // for the first, second, ... one would, without starting over each time.
  int32_t position = 0;
  for (XmlNode rootfile = rootfiles.findChild(u"rootfile", &position); !rootfile.isEmpty();
       rootfile = rootfiles.findChild(u"rootfile", &position)) {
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

void readMetadata(const XmlNode& metadata, EpubPackage& package) {
  for (int32_t i = 0; i < metadata.childCount(); ++i) {
    XmlNode element = metadata.childAt(i);
    std::u16string_view elementName = element.name() ? element.name() : u"";
    std::u16string name, value;
    if (elementName == u"meta") {
      name = attributeText(element, u"name");
      value = attributeText(element, u"content");
    } else if (size_t dc = elementName.find(u"dc:"); dc != std::u16string_view::npos) {
      name = elementName.substr(dc + 3);
      value = firstText(element);
    }
    // The identifier element that the package names as its unique
    // identifier does not fill the field; any other identifier does.
    if (name == u"identifier") {
      if (attributeText(element, u"id") != package.uniqueIdentifier) package.metadata.identifier = value;
    } else if (std::u16string* field = metadataField(package.metadata, name)) {
      *field = value;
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
    std::optional<std::u16string> decoded = decodeHref(href);
    if (!decoded) continue;
    std::u16string mediaType = attributeText(item, u"media-type");
    if (mediaType == kNavigationMediaType) package.navigationHref = href;
    package.manifest[id] = ManifestItem{id, std::move(*decoded), std::move(mediaType), attributeText(item, u"fallback"),
                                        hasProperty(attributeText(item, u"properties"), u"scripted")};
  }
}

void readSpine(const XmlNode& spine, EpubPackage& package) {
  package.toc = attributeText(spine, u"toc");
  for (int32_t i = 0; i < spine.childCount(); ++i) {
    const char16_t* idref = spine.childAt(i).attribute(u"idref");
    if (idref && *idref) package.spine.push_back(idref);
  }
}

std::unique_ptr<EpubPackage> readPackageDocument(const std::u16string& text) {
  auto package = std::make_unique<EpubPackage>();
  XmlNode root = XmlNode::parse(text.c_str(), u"package");
  package->version = attributeText(root, u"version");
  package->uniqueIdentifier = attributeText(root, u"unique-identifier");
  readMetadata(root.findChild(u"metadata"), *package);
  readManifest(root.findChild(u"manifest"), *package);
  readSpine(root.findChild(u"spine"), *package);
  return package;
}

void readNavigationDocument(const EpubReader& reader, const std::u16string& folder, EpubPackage& package) {
  std::u16string href = package.navigationHref;
  if (href.empty()) {
    if (const ManifestItem* toc = package.findItem(package.toc)) href = toc->href;
  }
  if (href.empty()) return;
  const uint8_t* data;
  uint32_t size;
  if (readHostFile(reader, resolvePackagePath(folder, href), &data, &size)) {
    readNavigation(decodePackageXml(data, size), package.navigation);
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
    return openPackage(*reader, std::move(path), std::move(mediaType), std::move(package));
  });
}
