// Reading the store's series replies; see series_list.h.  Element names are
// the store's and compared exactly.
#include "sonaro/series_list.h"

#include "xmldom/xml_node.h"

namespace lumeno::sonaro {
namespace {

bool named(const XmlNode& node, std::u16string_view name) {
  const char16_t* own = node.name();
  return own && std::u16string_view(own) == name;
}

// Looks at direct children only and returns the first match. A miss gives an empty node, which
// callers search or read again without a check; a reply of the wrong shape thus ends as an empty
// text or an empty list.
XmlNode childNamed(const XmlNode& parent, std::u16string_view name) {
  for (int32_t index = 0; index < parent.childCount(); ++index) {
    XmlNode child = parent.childAt(index);
    if (named(child, name)) return child;
  }
  return {};
}

std::u16string textOf(const XmlNode& node) {
  const char16_t* text = node.text();
  return text ? std::u16string(text) : std::u16string();
}

XmlNode lendInfoRoot(std::u16string_view reply) {
  // The copy supplies the terminating zero that parse needs and a string view does not promise.
  const std::u16string text(reply);
  XmlNode root = XmlNode::parse(text.c_str(), u"lendInfo");
  // The root's name is checked again here, so a document with another root is treated like no
  // document.
  return named(root, u"lendInfo") ? root : XmlNode();
}

}  // namespace

std::vector<SeriesVolume> ParseSeriesList(std::u16string_view reply) {
  std::vector<SeriesVolume> volumes;
  const XmlNode programs = childNamed(lendInfoRoot(reply), u"programs");
  for (int32_t index = 0; index < programs.childCount(); ++index) {
    const XmlNode program = programs.childAt(index);
    SeriesVolume volume{textOf(childNamed(program, u"num")), textOf(childNamed(program, u"name")),
                        textOf(childNamed(program, u"lendinfo_path"))};
    // Dropping a volume shifts those after it, so an index into this list need not be the
    // element's place in the reply.
    if (!volume.num.empty() && !volume.name.empty() && !volume.lendinfoPath.empty())
      volumes.push_back(std::move(volume));
  }
  return volumes;
}

std::u16string ParseVolumeContentsPath(std::u16string_view reply) {
  return textOf(childNamed(lendInfoRoot(reply), u"contents_path"));
}

int CurrentSeriesIndex(const std::vector<SeriesVolume>& volumes, std::u16string_view bookNum,
                       std::u16string_view splitNum, std::u16string_view fileType) {
  // Book number "123456789", volume "01" and letter "D" make the key "12345678901D". The
  // comparison is exact, letter case and leading zeros included, and the first of several equal
  // entries wins.
  const std::u16string key = std::u16string(bookNum) + std::u16string(splitNum) + std::u16string(fileType);
  for (size_t index = 0; index < volumes.size(); ++index)
    if (volumes[index].num == key) return int(index);
  return -1;
}

}  // namespace lumeno::sonaro
