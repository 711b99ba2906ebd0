// Placeholder expansion and the rule that destinations stay inside the
// program folder.
#include "update/install_paths.h"

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "testing/scratch.h"

namespace lumeno::update {
namespace {

// The first case shows why the order matters: replacing the short $CSIDL_PROGRAM_FILES first would
// give "/opt/lumeno\lumeno\lumeno\plugins" instead of the program folder. Separators after a
// placeholder are left as written.
TEST(FolderPlaceholders, ExpandsLongestFirstEveryOccurrence) {
  // Values are given by position: the program folder, the program files folder above it,
  // documents, application data and the system folder.
  FolderPlaceholders folders{u"/opt/lumeno/bin", u"/opt/lumeno", u"/home/u/Documents", u"/home/u/.local/share",
                             u"/usr/lib"};
  struct Case {
    std::u16string_view text, expected;
  };
  const Case cases[] = {
      {u"$CSIDL_PROGRAM_FILES\\lumeno\\lumeno\\plugins", u"/opt/lumeno/bin\\plugins"},
      {u"$CSIDL_PROGRAM_FILES\\other", u"/opt/lumeno\\other"},
      {u"$CSIDL_MYDOCUMENTS;$CSIDL_MYDOCUMENTS", u"/home/u/Documents;/home/u/Documents"},
      {u"$CSIDL_APPDATA\\x", u"/home/u/.local/share\\x"},
      {u"$CSIDL_SYSTEMX86", u"/usr/lib"},
      {u"$csidl_appdata", u"$csidl_appdata"},  // case matters
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(folders.expand(c.text), c.expected);
}

// Works on real folders and links, because a comparison of path texts alone would accept
// "escape/a.so", which really leads outside.
TEST(Confinement, AcceptsOnlyDestinationsInsideTheProgramFolder) {
  lumeno::testing::ScratchFolder scratch;
  auto program = scratch.path() / "program";
  auto outside = scratch.path() / "outside";
  std::filesystem::create_directories(program / "plugins");
  std::filesystem::create_directories(outside);
  std::filesystem::create_directory_symlink(outside, program / "escape");
  // The link's target does not exist, yet the case expects a refusal: a dangling link must not
  // count as a new file inside the program folder.
  std::filesystem::create_symlink(outside / "target", program / "linked-file");
  // A link that stays inside is accepted, but the answer is the resolved path: inner/a.so comes
  // back as plugins/a.so.
  std::filesystem::create_directory_symlink(program / "plugins", program / "inner");

  std::u16string base = fromNativePath(program);
  struct Case {
    std::u16string path;
    std::optional<std::filesystem::path> expected;
  };
  // An accepted destination need not exist yet, as new-folder shows. The program folder itself is
  // refused with or without a trailing slash, since a destination has to lie below it.
  const Case cases[] = {
      {base + u"/Lumeno", program / "Lumeno"},
      {base + u"\\plugins\\a.so", program / "plugins" / "a.so"},
      {base + u"/plugins/../Lumeno", program / "Lumeno"},
      {base + u"/inner/a.so", program / "plugins" / "a.so"},
      {base + u"/new-folder/a.so", program / "new-folder" / "a.so"},
      {base + u"/../outside/a.so", std::nullopt},
      {base + u"/plugins/../../outside/a.so", std::nullopt},
      {base + u"/escape/a.so", std::nullopt},
      {base + u"/linked-file", std::nullopt},
      {base, std::nullopt},
      {base + u"/", std::nullopt},
      {base + u"x/a.so", std::nullopt},  // a sibling whose name starts the same
      {u"relative/a.so", std::nullopt},
      {u"/etc/passwd", std::nullopt},
      {u"", std::nullopt},
  };
  for (const auto& c : cases) {
    auto result = confineToProgramFolder(c.path, program);
    EXPECT_EQ(result, c.expected) << std::string(c.path.begin(), c.path.end());
  }
}

}  // namespace
}  // namespace lumeno::update
