// The package model's rules: package folders, href resolution and
// percent-decoding, and the spine list and metadata records built from an
// opened package.
#include <gtest/gtest.h>

#include "book_fixture.h"
#include "package.h"
#include "reader.h"

namespace ilvane::testing {
namespace {

// The folder and href are joined, empty and "." segments drop out, and ".." removes the segment
// before it. A ".." with nothing left to remove is ignored: "a/b/" with "../../../x.html" loses b,
// then a, and gives "x.html". A leading "/" starts from the root of the book, and an empty href
// gives the folder without its slash.
TEST(PackagePaths, ResolveHrefsAgainstThePackageFolder) {
  struct Case {
    const char16_t* folder;
    const char16_t* href;
    const char16_t* path;
  };
  const Case cases[] = {
      {u"OEBPS/", u"Text/ch1.xhtml", u"OEBPS/Text/ch1.xhtml"},
      {u"OEBPS/", u"../Images/a.png", u"Images/a.png"},
      {u"OEBPS/", u"OEBPS/Text/ch1.xhtml", u"OEBPS/OEBPS/Text/ch1.xhtml"},  // a folder named like the package's
      {u"OEBPS/", u"Text/Text/ch.xhtml", u"OEBPS/Text/Text/ch.xhtml"},      // repeated names stay
      {u"OEBPS/Text/", u"Text/ch.xhtml", u"OEBPS/Text/Text/ch.xhtml"},
      {u"OEBPS/", u"/Images/a.png", u"Images/a.png"},
      {u"OEBPS/", u"./Text//ch1.xhtml", u"OEBPS/Text/ch1.xhtml"},
      {u"", u"ch1.xhtml", u"ch1.xhtml"},
      {u"", u"../ch1.xhtml", u"ch1.xhtml"},
      {u"a/b/", u"c.html", u"a/b/c.html"},
      {u"a/b/", u"a/c.html", u"a/b/a/c.html"},
      {u"a/b/", u"../b/c.html", u"a/b/c.html"},
      {u"a/b/", u"../../../x.html", u"x.html"},
      {u"OEBPS/", u"", u"OEBPS"},
  };
  for (const Case& c : cases) EXPECT_EQ(resolvePackagePath(c.folder, c.href), c.path);

  // A folder keeps its closing "/", which is the form the cases above pass in. A path without any
  // "/" gives empty text, not "/".
  const std::pair<const char16_t*, const char16_t*> folders[] = {
      {u"OEBPS/content.opf", u"OEBPS/"}, {u"content.opf", u""}, {u"a/b/content.opf", u"a/b/"}};
  for (auto [path, folder] : folders) EXPECT_EQ(packageFolderOf(path), folder);
}

// A "+" turns into a space only in an href that also holds a "%", so "a+b%41.xhtml" becomes "a
// bA.xhtml". Escaped bytes are read together as UTF-8: the three of "%ED%95%9C" make one
// character.
TEST(PackagePaths, DecodeManifestHrefs) {
  const std::pair<const char16_t*, std::optional<std::u16string>> cases[] = {
      {u"Text%20One.xhtml", u"Text One.xhtml"},
      {u"a+b%41.xhtml", u"a bA.xhtml"},
      {u"a+b.xhtml", u"a+b.xhtml"},  // no "%": unchanged
      {u"%ED%95%9C.xhtml", u"한.xhtml"},
      {u"100%.xhtml", u"100%.xhtml"},  // a "%" without two hex digits stays
      {u"a%2", u"a%2"},
      {u"cut%00here", std::nullopt},  // a zero byte would cut the name short: refused
      {u"%00", std::nullopt},
  };
  for (auto [href, decoded] : cases) EXPECT_EQ(decodeHref(href), decoded);
}

TEST(OpenedPackage, BuildsSpineItemsAndSpineListFromManifestEntries) {
  Host host;
  EpubReaderSettings settings = host.settings();
  EpubReader* reader = EpubReader_new(&settings);
  // Until a package is opened these getters answer null. Afterwards a missing title is empty text
  // instead, so the two states can be told apart.
  EXPECT_EQ(EpubReader_getSpine(reader), nullptr);
  EXPECT_EQ(EpubReader_getPublicationMetadata(reader), nullptr);
  EXPECT_EQ(EpubReader_getNcxDocTitle(reader), nullptr);

  // The package is filled by hand to check the model without any XML. Its spine names an id the
  // manifest lacks and repeats "one": the unknown id is skipped and the repeat becomes an item of
  // its own, so four ids give three items.
  auto package = std::make_unique<EpubPackage>();
  package->manifest[u"one"] = ManifestItem{u"one", u"Text One.xhtml", u"application/xhtml+xml", {}};
  package->manifest[u"two"] = ManifestItem{u"two", u"two.xhtml", u"", {}};
  package->spine = {u"one", u"missing", u"two", u"one"};
  package->metadata.title = u"제목";
  package->metadata.publisher = u"";
  package->metadata.language = u"fr-CA";
  openPackage(*reader, u"OEBPS/content.opf", u"application/oebps-package+xml", std::move(package));

  const EpubSpineList* spine = EpubReader_getSpine(reader);
  ASSERT_NE(spine, nullptr);
  EXPECT_EQ(spine, EpubReader_getSpine(reader)) << "built once";
  std::vector<std::u16string> hrefs;
  for (const EpubSpineNode* node = spine->first; node; node = node->next) hrefs.push_back(node->item->href);
  EXPECT_EQ(hrefs, (std::vector<std::u16string>{u"Text One.xhtml", u"two.xhtml", u"Text One.xhtml"}));
  EXPECT_EQ(spine->count, 3);
  EXPECT_EQ(reader->items.size(), 3u);
  // The item's path has the package folder in front, while the spine list above gives the href as
  // the manifest holds it.
  EXPECT_EQ(reader->items[0].path, u"OEBPS/Text One.xhtml");

  const EpubPublicationMetadata* metadata = EpubReader_getPublicationMetadata(reader);
  ASSERT_NE(metadata, nullptr);
  EXPECT_EQ(std::u16string(metadata->title), u"제목");
  EXPECT_EQ(std::u16string(metadata->publisher), u"") << "empty text, never null";
  EXPECT_EQ(metadata->date, nullptr);
  EXPECT_EQ(std::u16string(EpubReader_getNcxDocTitle(reader)), u"");
  EXPECT_EQ(EpubReader_getNcxDocAuthor(reader), nullptr);
  EXPECT_EQ(EpubReader_getNavMap(reader), nullptr) << "no navigation point";
  EXPECT_EQ(fake_engine::languageOf(reader->engine), u"fr-CA") << "the text's language where it names none";
  EpubReader_free(&reader);
}

TEST(OpenedPackage, FlattensNavigationPointsDepthFirst) {
  TestBook book({});
  // The points must be in place before the first EpubReader_getNavMap call, as the map is built
  // once and later calls return the same one.
  Navigation& navigation = book.reader()->package->navigation;
  NavPoint second{u"p2", u"", u"2", {u"Two"}, u"b.xhtml#x", {}, 2};
  second.children = {NavPoint{u"p21", u"", u"3", {u"Two.1"}, u"b.xhtml#y", {}, 0},
                     NavPoint{u"p22", u"", u"4", {}, u"b.xhtml#z", {}, 0}};
  navigation.points = {NavPoint{u"p1", u"", u"1", {u""}, u"a.xhtml", {}, 0}, second,
                       NavPoint{u"p3", u"", u"5", {u"Three"}, u"c.xhtml", {}, 0}};
  // Three points at the top and two children.
  navigation.pointCount = 5;

  const EpubNavMap* map = EpubReader_getNavMap(book.reader());
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map, EpubReader_getNavMap(book.reader()));
  EXPECT_EQ(map->count, 5);
  EXPECT_EQ(map->reserved, 0);
  std::vector<int32_t> depths;
  std::vector<std::u16string> ids;
  for (const EpubNavNode* node = map->first; node; node = node->next) {
    depths.push_back(node->depth);
    ids.push_back(node->point->id);
  }
  // A point comes before its children, and they come before its next sibling. Depth starts at 1,
  // so the children of p2 are at 2 and p3 is back at 1.
  EXPECT_EQ(depths, (std::vector<int32_t>{1, 1, 2, 2, 1}));
  EXPECT_EQ(ids, (std::vector<std::u16string>{u"p1", u"p2", u"p21", u"p22", u"p3"}));
  EXPECT_EQ(std::u16string(map->first->point->label), u"") << "a label without text is empty";
  // Three steps from p1 lead over p2 and p21 to p22.
  EXPECT_EQ(map->first->next->next->next->point->label, nullptr) << "a point without label has none";
}

}  // namespace
}  // namespace ilvane::testing
