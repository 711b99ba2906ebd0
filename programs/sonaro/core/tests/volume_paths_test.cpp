/*
 * Checks how the file name of the volume before or after a book is worked out, and then how that
 * name is looked up beside the book. The first test handles names alone; the second needs a real
 * folder.
 */
#include "sonaro/volume_paths.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/paths.h"
#include "platform/text.h"
#include "testing/scratch.h"

namespace lumeno::sonaro {
namespace {

TEST(VolumePaths, NeighbourNamesFollowTheStoreGrammar) {
  struct Case {
    const char16_t* book;
    int direction;
    const char16_t* expected;
  };
  // In the "se" names the last three digits count the volume: 099 is followed by 100, and 000 has
  // none before it. In the names of eleven digits the last two do: 09 is followed by 10.
  const Case cases[] = {
      {u"/b/se0012007.baud", -1, u"se0012006.baud"},
      {u"/b/se0012007.baud", +1, u"se0012008.baud"},
      {u"/b/se0012099.baud", +1, u"se0012100.baud"},
      {u"/b/se0012000.baud", -1, u""},
      {u"/b/12345678901.baud", -1, u"12345678900.baud"},
      {u"/b/12345678901.baud", +1, u"12345678902.baud"},
      {u"/b/12345678909.baud", +1, u"12345678910.baud"},
      {u"/b/12345678900.baud", -1, u""},
      // Another extension still looks for ".baud".
      {u"/b/12345678901.paud", +1, u"12345678902.baud"},
      // Names shorter than their grammar have no volume in them.
      {u"/b/se00120.baud", +1, u""},
      {u"/b/1234567890.baud", +1, u""},
      {u"/b/a.baud", -1, u""},
      {u"/b/.baud", +1, u""},
      {u"", +1, u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NeighbourVolumeName(c.book, c.direction), c.expected) << std::string(utf16ToUtf8(c.book));
}

TEST(VolumePaths, ANeighbourCountsOnlyWhenItsFileIsThere) {
  testing::ScratchFolder scratch;
  const std::u16string folder = fromNativePath(scratch.path());
  // The extension is in capitals on disk: the lookup ignores case and returns the name as the disk
  // spells it.
  std::ofstream(scratch.path() / "12345678902.BAUD") << "x";
  const std::u16string book = folder + u"/12345678901.baud";
  EXPECT_EQ(NextVolumePath(book), folder + u"/12345678902.BAUD");
  EXPECT_EQ(PreviousVolumePath(book), u"");
  EXPECT_EQ(NextVolumePath(u"12345678901.baud"), u"") << "a path without a folder has no neighbour";
}

}  // namespace
}  // namespace lumeno::sonaro
