// Writes a signed update set; see update_set.h.
#include "updateset/update_set.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <vector>

#include "platform/text.h"
#include "storesim/manifest_signature.h"
#include "storesim/xml_text.h"
#include "update/file_digest.h"
#include "update/version_numbers.h"

namespace lumeno::updateset {

namespace {

namespace fs = std::filesystem;

// Builds the update set one group folder at a time: filesOf lists a group's files, filesElement
// copies each below out/files and describes it in XML, and writeUpdateSet joins the groups, signs
// the text and writes the manifest and its signature. Errors travel as text, and an empty string
// means success. An empty list or element is also a valid result, so callers look at `error`
// before they use it. Signing comes after the copying and before the manifest is written, so a bad
// key leaves copies but writes no manifest.
struct SetFile {
  fs::path source;
  std::string uri;  // the path below the group folder, "/"-separated
};

// filesElement puts the uri into the XML without escaping it, so this list of characters must
// admit nothing that is special in XML or in a URL path. "." and ".." consist of allowed
// characters and need their own test.
bool isUrlSafeSegment(const std::string& segment) {
  if (segment.empty() || segment == "." || segment == "..") return false;
  return std::all_of(segment.begin(), segment.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-' || c == '+';
  });
}

// The group's regular files in path order; an error names an unusable one.
std::vector<SetFile> filesOf(const fs::path& folder, std::string& error) {
  std::vector<SetFile> files;
  std::error_code code;
  // A missing group folder is an empty group, not an error.
  if (!fs::is_directory(folder, code)) return files;
  // A step that fails sets `code` instead of throwing; the loop then ends and the check below it
  // reports the failure.
  for (auto it = fs::recursive_directory_iterator(folder, code); !code && it != fs::recursive_directory_iterator();
       it.increment(code)) {
    if (!it->is_regular_file(code)) continue;
    const fs::path relative = it->path().lexically_relative(folder);
    // The uri is joined again from checked segments, with "/" whatever the platform's separator:
    // "lib" and "data.bin" give "lib/data.bin".
    std::string uri;
    for (const auto& segment : relative) {
      if (!isUrlSafeSegment(segment.string())) {
        error = "unusable file name " + relative.string() + " (letters, digits, '.', '_', '-' and '+' only)";
        return {};
      }
      uri += (uri.empty() ? "" : "/") + segment.string();
    }
    files.push_back({it->path(), uri});
  }
  if (code) error = "cannot read " + folder.string() + ": " + code.message();
  // Directory iteration has no fixed order; sorting lets the same files give the same manifest.
  std::sort(files.begin(), files.end(), [](const SetFile& a, const SetFile& b) { return a.uri < b.uri; });
  return files;
}

bool writeBytes(const fs::path& path, std::string_view bytes) {
  // The folder's error code is not read: without the folder the stream fails to open, and the
  // result after the flush is false.
  std::error_code code;
  fs::create_directories(path.parent_path(), code);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

// One `files` element of the group, copying its files into `out`; empty
// text when the group has no files.
std::string filesElement(const UpdateSetOptions& options, const std::string& group, std::string& error) {
  const auto files = filesOf(options.source / group, error);
  if (!error.empty() || files.empty()) return {};
  std::string xml = "<files important=\"true\" base_url=\"" + storesim::escapeXml(options.baseUrl + "/files/" + group) +
                    "\" destDir=\"$CSIDL_PROGRAM_FILES\\lumeno\\lumeno\" ifVersionGreaterThenUpdate=\"true\">";
  for (const auto& file : files) {
    const auto content = update::readSizeAndDigest(file.source);
    if (!content || content->md5.empty()) {
      error = "cannot read " + file.source.string();
      return {};
    }
    // The size arrives as decimal text. 2147483647 bytes still pass, 2147483648 are refused.
    if (std::stoull(utf16ToUtf8(content->size)) > INT32_MAX) {
      error = file.source.string() + " is larger than a manifest size can say";
      return {};
    }
    const fs::path copy = options.out / "files" / group / fs::path(file.uri);
    std::error_code code;
    // create_directories also returns false when the folder exists already, so `code` is tested
    // and not its result.
    fs::create_directories(copy.parent_path(), code);
    if (code || !fs::copy_file(file.source, copy, fs::copy_options::overwrite_existing, code)) {
      error = "cannot copy " + file.source.string() + " to " + copy.string();
      return {};
    }
    // A file without a stamped version keeps its entry, with version="".
    const auto version = update::readStampedVersion(file.source);
    xml += "<file name=\"" + file.uri + "\" uri=\"" + file.uri + "\" version=\"" +
           (version ? utf16ToUtf8(update::formatVersion(*version)) : std::string()) + "\" size=\"" +
           utf16ToUtf8(content->size) + "\" md5=\"" + utf16ToUtf8(content->md5) + "\"/>";
  }
  return xml + "</files>";
}

}  // namespace

std::string writeUpdateSet(const UpdateSetOptions& options) {
  std::string error;
  // The groups are placed by index below, so this array's size and the order of kGroupFolders must
  // change together with the manifest text.
  std::string groups[3];
  for (size_t i = 0; i < std::size(kGroupFolders); ++i) {
    groups[i] = filesElement(options, kGroupFolders[i], error);
    if (!error.empty()) return error;
  }
  std::string manifest = std::string(storesim::kXmlDeclaration) + "\n<parvo>\n";
  if (!options.noticeUrl.empty()) manifest += "<notice>" + storesim::escapeXml(options.noticeUrl) + "</notice>\n";
  manifest += "<loader>" + groups[0] + "</loader>\n<productlist><product name=\"lumeno\">" + groups[1] +
              "</product></productlist>\n<prepared>" + groups[2] + "</prepared>\n</parvo>\n";
  // The signature covers these exact bytes. Nothing may alter `manifest` after this, and
  // writeBytes writes it in binary mode so that the file matches.
  const auto signature = storesim::signEd25519(options.signingKey, manifest);
  if (!signature) return "cannot sign with " + options.signingKey.string() + " (a PEM Ed25519 private key)";
  // The signature last: a set is complete once it is there.
  if (!writeBytes(options.out / "update.xml", manifest) || !writeBytes(options.out / "update.xml.sig", *signature))
    return "cannot write into " + options.out.string();
  return {};
}

}  // namespace lumeno::updateset
