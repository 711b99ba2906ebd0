// Reads the manifest's `files` sets into entries; see update_manifest.h.
#include "update/update_manifest.h"

#include "platform/paths.h"
#include "platform/text.h"

namespace lumeno::update {

namespace {

// A missing attribute and one written as empty both come back as an empty string, so the fallbacks
// in readSets can test with empty() alone.
std::u16string attributeText(const XmlNode& node, const char16_t* name) {
  const char16_t* value = node.attribute(name);
  return value ? std::u16string(value) : std::u16string();
}

bool isTrue(std::u16string_view value) { return equalsIgnoreCase(value, u"true"); }

std::u16string withoutTrailingSeparator(std::u16string text) {
  if (!text.empty() && isPathSeparator(text.back())) text.pop_back();
  return text;
}

// Each child list is walked once from where the last match ended: asking
// for the n-th child by number would walk the list again for every file.
void readSets(const XmlNode& element, const FolderPlaceholders& placeholders, std::vector<UpdateFileSet>& sets) {
  // Cursor that findChild moves past each match. It has to live outside the loop, since a fresh
  // zero would find the first set again and the loop would not end.
  int32_t setPosition = 0;
  for (XmlNode files = element.findChild(u"files", &setPosition); !files.isEmpty();
       files = element.findChild(u"files", &setPosition)) {
    UpdateFileSet set;
    set.important = attributeText(files, u"important");
    set.baseUrl = attributeText(files, u"base_url");
    set.destDir = placeholders.expand(attributeText(files, u"destDir"));
    std::u16string setBaseDir = placeholders.expand(attributeText(files, u"baseDir"));
    bool setRule = isTrue(attributeText(files, u"ifVersionGreaterThenUpdate"));

    int32_t filePosition = 0;
    for (XmlNode file = files.findChild(u"file", &filePosition); !file.isEmpty();
         file = files.findChild(u"file", &filePosition)) {
      // The two flags are joined with "or": a set marked TRUE applies the rule to a file that says
      // "false", so a file can switch the rule on but not off.
      bool rule = isTrue(attributeText(file, u"ifVersionGreaterThenUpdate")) || setRule;
      std::u16string destDir = placeholders.expand(attributeText(file, u"destDir"));
      std::u16string baseDir = placeholders.expand(attributeText(file, u"baseDir"));
      std::u16string destName = placeholders.expand(attributeText(file, u"destName"));
      std::u16string url = set.baseUrl;
      if (url.empty() || url.back() != u'/') url += u'/';
      url += attributeText(file, u"uri");
      // The order of these three lines sets the precedence: the file's destDir, the set's destDir,
      // the file's baseDir, then the set's baseDir. A destDir on the set therefore wins over a
      // baseDir on the file itself.
      if (destDir.empty()) destDir = set.destDir;
      if (baseDir.empty()) baseDir = setBaseDir;
      if (destDir.empty()) destDir = baseDir;
      // Entries are held by pointer so that their addresses survive growth and moves of the
      // vectors; the raw pointers in toUpdate and refused depend on this.
      set.entries.push_back(std::make_unique<UpdateFileEntry>(
          attributeText(file, u"name"), std::move(url), attributeText(file, u"version"), attributeText(file, u"size"),
          attributeText(file, u"md5"), std::move(destDir), std::move(destName), rule));
    }
    sets.push_back(std::move(set));
  }
}

}  // namespace

XmlNode parseManifest(const std::u16string& text) { return XmlNode::parse(text.c_str(), u"parvo"); }

std::u16string readNoticeUrl(const XmlNode& root) {
  const char16_t* text = root.findChild(u"notice").text();
  return text ? std::u16string(trim(text)) : std::u16string();
}

// Returns the first product whose name matches in any letter case and passes over products without
// a name. Without a match the result is an empty node, which readFileGroup turns into a group
// without sets.
XmlNode findReaderProduct(const XmlNode& root) {
  XmlNode list = root.findChild(u"productlist");
  int32_t position = 0;
  for (XmlNode product = list.findChild(u"product", &position); !product.isEmpty();
       product = list.findChild(u"product", &position)) {
    const char16_t* name = product.attribute(u"name");
    if (name && equalsIgnoreCase(name, u"lumeno")) return product;
  }
  return {};
}

UpdateFileGroup readFileGroup(const XmlNode& element, const GroupOptions& options) {
  UpdateFileGroup group;
  group.stagingFolder = withoutTrailingSeparator(options.stagingFolder);
  group.placeholders = options.placeholders;
  // Only the last folder of the path is created, so its parent must already exist.
  if (options.createStaging && !group.stagingFolder.empty()) {
    std::error_code ignored;  // a folder that cannot be made shows up as failed downloads
    std::filesystem::create_directory(toNativePath(group.stagingFolder), ignored);
  }
  readSets(element, group.placeholders, group.sets);
  for (auto& set : group.sets) {
    for (auto& entry : set.entries) {
      // The name is checked before the path, because a destName such as "..\..\evil.so" is already
      // part of destPath by now. An entry that fails either test stays in its set but cannot reach
      // toUpdate.
      auto confined =
          entry->hasSafeName() ? confineToProgramFolder(entry->destPath, options.programFolder) : std::nullopt;
      if (!confined) {
        group.refused.push_back(entry.get());
        continue;
      }
      // Must come before needsUpdate, which looks at the installed file under destPath; from here
      // on destPath is the resolved path.
      entry->destPath = fromNativePath(*confined);
      if (options.testInstalled && entry->needsUpdate()) group.toUpdate.push_back(entry.get());
    }
  }
  return group;
}

// Unlike readFileGroup this neither confines nor refuses paths; order and duplicates are kept.
// ParvoUpdate_new collects the result into a set, where processOne looks up an entry's destPath as
// plain text, so both sides need the same resolved spelling.
std::vector<std::u16string> readLoaderList(const XmlNode& loader, const FolderPlaceholders& placeholders) {
  std::vector<UpdateFileSet> sets;
  readSets(loader, placeholders, sets);
  std::vector<std::u16string> paths;
  for (const auto& set : sets)
    for (const auto& entry : set.entries) {
      std::error_code error;
      // weakly_canonical resolves links in the part of the path that exists and accepts a missing
      // tail, so a loader file that is not installed yet still gets a path. On an error the
      // unresolved text is kept rather than dropped.
      auto resolved = std::filesystem::weakly_canonical(toNativePath(entry->destPath).lexically_normal(), error);
      paths.push_back(error ? entry->destPath : fromNativePath(resolved));
    }
  return paths;
}

// Staged copies lie flat under destName: a file bound for plugins/b.so is staged as b.so directly
// in the staging folder.
std::filesystem::path stagedPath(const UpdateFileGroup& group, const UpdateFileEntry& entry) {
  return toNativePath(joinPath(group.stagingFolder, entry.destName));
}

}  // namespace lumeno::update
