// Unzipping archives made here with libzip: the entries a reader walks,
// freeing them through the list, and archives that lie or are damaged.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <string>
#include <vector>

#include "unzip/zip_utils.h"

namespace {

struct Member {
  std::string name;
  std::string content;
  bool stored = false;  // no compression, so the bytes can be found and damaged
  bool encrypted = false;
};

// A ZIP archive, built in memory.
std::string makeArchive(const std::vector<Member>& members) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  zip_source_keep(buffer);
  for (const Member& member : members) {
    if (member.name.back() == '/') {
      zip_dir_add(archive, member.name.c_str(), ZIP_FL_ENC_UTF_8);
      continue;
    }
    zip_source_t* content = zip_source_buffer(archive, member.content.data(), member.content.size(), 0);
    zip_int64_t index = zip_file_add(archive, member.name.c_str(), content, ZIP_FL_ENC_UTF_8);
    if (member.stored) zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
    if (member.encrypted) zip_file_set_encryption(archive, index, ZIP_EM_AES_256, "secret");
  }
  EXPECT_EQ(zip_close(archive), 0);
  zip_stat_t stat;
  zip_source_stat(buffer, &stat);
  std::string bytes(stat.size, '\0');
  zip_source_open(buffer);
  zip_source_read(buffer, bytes.data(), bytes.size());
  zip_source_close(buffer);
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

int unzipInto(const std::string& archive, NemboList* list) {
  return ZUH_memory2UnzipMemory(archive.data(), static_cast<uint32_t>(archive.size()), list, 0);
}

struct Seen {
  std::u16string name;
  std::string bytes;
};

std::vector<Seen> walk(NemboList* list) {
  std::vector<Seen> seen;
  for (NemboListPosition position = nemboList_headPosition(list); position != nullptr;) {
    auto* entry = static_cast<ZipEntry*>(nemboList_next(list, &position));
    EXPECT_EQ(entry->data[entry->size], 0);
    seen.push_back({entry->name, std::string(reinterpret_cast<char*>(entry->data), entry->size)});
  }
  return seen;
}

int freedEntries = 0;
void countingEntryFree(void** slot) {
  ++freedEntries;
  ZUH_zipEntryFree(slot);
}

TEST(Unzip, FillsTheListWalkedFromTheHeadAndFreedThroughIt) {
  std::string archive = makeArchive({
      {"mimetype", "application/epub+zip", true},
      {"META-INF/", ""},
      {"META-INF/container.xml", "<container/>"},
      {"OEBPS/본문.xhtml", std::string(5000, 'x') + "끝"},
      {"empty.txt", ""},
  });
  NemboList* list = nemboList_new();
  ASSERT_EQ(unzipInto(archive, list), 1);
  std::vector<Seen> seen = walk(list);
  ASSERT_EQ(seen.size(), 4u);  // the folder entry is not listed
  EXPECT_EQ(seen[0].name, u"mimetype");
  EXPECT_EQ(seen[0].bytes, "application/epub+zip");
  EXPECT_EQ(seen[1].name, u"META-INF/container.xml");
  EXPECT_EQ(seen[1].bytes, "<container/>");
  EXPECT_EQ(seen[2].name, u"OEBPS/본문.xhtml");
  EXPECT_EQ(seen[2].bytes, std::string(5000, 'x') + "끝");
  EXPECT_EQ(seen[3].name, u"empty.txt");
  EXPECT_EQ(seen[3].bytes, "");
  freedEntries = 0;
  nemboList_free(&list, countingEntryFree);
  EXPECT_EQ(freedEntries, 4);
  EXPECT_EQ(list, nullptr);
}

TEST(Unzip, NamesWithDotsStayNamesAndEncryptedEntriesAreLeftOut) {
  std::string archive = makeArchive({
      {"../../outside.txt", "a"},
      {"locked.txt", "hidden", false, true},
      {"open.txt", "b"},
  });
  NemboList* list = nemboList_new();
  ASSERT_EQ(unzipInto(archive, list), 1);
  std::vector<Seen> seen = walk(list);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].name, u"../../outside.txt");
  EXPECT_EQ(seen[1].name, u"open.txt");
  nemboList_free(&list, ZUH_zipEntryFree);
}

// Damage applied to a good archive of one stored entry; each must fail and
// leave the list as it was.
TEST(Unzip, DamagedOrLyingArchivesFailAndAddNothing) {
  const std::string content = "stored entry content";
  const std::string good = makeArchive({{"a.txt", content, true}});
  auto withUint32At = [&](std::size_t offset, uint32_t value) {
    std::string bytes = good;
    std::memcpy(bytes.data() + offset, &value, 4);
    return bytes;
  };
  const std::size_t central = good.find("PK\x01\x02");
  const std::size_t contentAt = good.find(content);
  ASSERT_NE(central, std::string::npos);
  ASSERT_NE(contentAt, std::string::npos);
  std::string flipped = good;
  flipped[contentAt] ^= 0x20;
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"not an archive", "this is not a zip archive at all"},
      {"cut short", good.substr(0, good.size() - 10)},
      {"bytes changed (CRC)", flipped},
      {"huge declared size", withUint32At(central + 24, 0xFFFFFFF0u)},
      {"smaller declared size", withUint32At(central + 24, 4)},
      {"local header offset outside", withUint32At(central + 42, 0x7FFFFFFFu)},
      {"central directory offset outside", withUint32At(good.size() - 6, 0x7FFFFFFFu)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NemboList* list = nemboList_new();
    nemboList_addTail(list, nullptr);  // something that was there before
    EXPECT_EQ(unzipInto(c.bytes, list), 0);
    EXPECT_EQ(nemboList_size(list), 1);
    nemboList_free(&list, nullptr);
  }
  NemboList* list = nemboList_new();
  EXPECT_EQ(unzipInto(good, list), 1);
  EXPECT_EQ(nemboList_size(list), 1);
  EXPECT_EQ(ZUH_memory2UnzipMemory(nullptr, 10, list, 0), 0);
  EXPECT_EQ(ZUH_memory2UnzipMemory(good.data(), 0, list, 0), 0);
  EXPECT_EQ(ZUH_memory2UnzipMemory(good.data(), static_cast<uint32_t>(good.size()), nullptr, 0), 0);
  nemboList_free(&list, ZUH_zipEntryFree);
  ZUH_zipEntryFree(nullptr);
}

}  // namespace
