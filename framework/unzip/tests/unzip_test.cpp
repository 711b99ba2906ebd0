// Unzipping archives made here with libzip: the entries a reader walks,
// freeing them through the list, and archives that lie or are damaged.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <string>
#include <vector>

#include "testing/scratch.h"
#include "testing/zip64_archives.h"
#include "unzip/directory_budget.h"
#include "unzip/zip_utils.h"

namespace {

// Builds ZIP archives in memory with libzip, damages some of them byte by byte, and checks what
// ZUH_memory2UnzipMemory adds to a NemboList or refuses. Members go through makeArchive to a byte
// string, unzipInto fills a list from it, and walk copies the entries out for comparison. The
// lists belong to the tests, which free them at the end. The budget test instead calls
// weighDirectory on a libzip source, without unzipping.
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
  // Holds a second reference: zip_close gives up the archive's own, and the finished bytes are
  // read from this buffer afterwards. The zip_source_free below drops it.
  zip_source_keep(buffer);
  for (const Member& member : members) {
    if (member.name.back() == '/') {
      zip_dir_add(archive, member.name.c_str(), ZIP_FL_ENC_UTF_8);
      continue;
    }
    // The last argument 0 leaves the bytes with the member, and libzip reads them only in
    // zip_close, so `members` must stay alive and unchanged until then.
    zip_source_t* content = zip_source_buffer(archive, member.content.data(), member.content.size(), 0);
    zip_int64_t index = zip_file_add(archive, member.name.c_str(), content, ZIP_FL_ENC_UTF_8);
    if (member.stored) zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
    if (member.encrypted) zip_file_set_encryption(archive, index, ZIP_EM_AES_256, "secret");
  }
  EXPECT_EQ(zip_close(archive), 0);
  zip_stat_t stat;
  // The size is known only now, since zip_close is what writes the archive into the buffer.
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

// Copies names and bytes, so the result outlives the list. Every element must be a ZipEntry, as a
// null one would be dereferenced.
std::vector<Seen> walk(NemboList* list) {
  std::vector<Seen> seen;
  for (NemboListPosition position = nemboList_headPosition(list); position != nullptr;) {
    auto* entry = static_cast<ZipEntry*>(nemboList_next(list, &position));
    // The zero byte lies just past the counted bytes; for an empty entry it is data[0].
    EXPECT_EQ(entry->data[entry->size], 0);
    seen.push_back({entry->name, std::string(reinterpret_cast<char*>(entry->data), entry->size)});
  }
  return seen;
}

// Shared by the whole test program, so a test sets it to 0 before counting.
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
  // An empty file is still listed: only a name ending in a slash or backslash makes a folder
  // entry.
  EXPECT_EQ(seen[3].bytes, "");
  freedEntries = 0;
  nemboList_free(&list, countingEntryFree);
  EXPECT_EQ(freedEntries, 4);
  EXPECT_EQ(list, nullptr);
}

// An encrypted entry is skipped and does not fail the archive, so three members give two entries
// and the one after it is still read.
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
  // Stored uncompressed, so these 20 bytes appear literally in the archive and can be found and
  // altered.
  const std::string content = "stored entry content";
  const std::string good = makeArchive({{"a.txt", content, true}});
  // Works on a copy, so the damage of one case never reaches another. The value is written in the
  // machine's byte order, which matches ZIP's only on a little-endian one.
  auto withUint32At = [&](std::size_t offset, uint32_t value) {
    std::string bytes = good;
    std::memcpy(bytes.data() + offset, &value, 4);
    return bytes;
  };
  // Start of the single central directory record. Its uncompressed size is at +24 and its local
  // header offset at +42; the directory offset is 16 bytes into the 22-byte end record, hence size
  // - 6 below.
  const std::size_t central = good.find("PK\x01\x02");
  const std::size_t contentAt = good.find(content);
  ASSERT_NE(central, std::string::npos);
  ASSERT_NE(contentAt, std::string::npos);
  std::string flipped = good;
  // Turns the first "s" (0x73) into "S" (0x53). Lengths and offsets still agree, so only the CRC
  // gives it away.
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
    // Still 1 means that nothing was added and that the earlier element was not removed by a
    // rollback.
    EXPECT_EQ(nemboList_size(list), 1);
    nemboList_free(&list, nullptr);
  }
  NemboList* list = nemboList_new();
  EXPECT_EQ(unzipInto(good, list), 1);
  EXPECT_EQ(nemboList_size(list), 1);
  // Null or empty arguments are refused before libzip is called.
  EXPECT_EQ(ZUH_memory2UnzipMemory(nullptr, 10, list, 0), 0);
  EXPECT_EQ(ZUH_memory2UnzipMemory(good.data(), 0, list, 0), 0);
  EXPECT_EQ(ZUH_memory2UnzipMemory(good.data(), static_cast<uint32_t>(good.size()), nullptr, 0), 0);
  nemboList_free(&list, ZUH_zipEntryFree);
  ZUH_zipEntryFree(nullptr);
}

// The members an archive may list are weighed by the memory of its
// directory from the end records, before libzip reads a byte of it.
TEST(Unzip, ArchivesAreWeighedByTheMemoryTheirDirectoryCosts) {
  using lumeno::unzip::DirectoryVerdict;
  lumeno::testing::ScratchFolder folder;
  const uint64_t budget = lumeno::unzip::kDirectoryBudget;
  // The cost is members * 384 + bytes * 2, against a budget of 805,306,368. A million members of
  // 80 bytes cost 544,000,000 and fit; budget / 300 members cost over 1,030,000,000 in records
  // alone. At 46 bytes or more a record, 1000 bytes hold at most 21 members, so 50,000,000 is
  // unreadable rather than too large.
  const struct {
    const char* what;
    uint64_t members, bytes;
    DirectoryVerdict verdict;
  } cases[] = {
      {"a hundred thousand chapters", 100'005, 100'005 * 80, DirectoryVerdict::Fits},
      {"a million small members", 1'000'000, 1'000'000 * 80, DirectoryVerdict::Fits},
      {"names alone over the budget", budget / 100, budget, DirectoryVerdict::TooLarge},
      {"records alone over the budget", budget / 300, budget / 300 * 46, DirectoryVerdict::TooLarge},
      {"more members than bytes hold", 50'000'000, 1000, DirectoryVerdict::Unreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path file = folder.path() / "declared.zip";
    // For a TooLarge verdict the ZIP64 end record must lie at or beyond offset `bytes`; a
    // directory longer than what precedes it counts as Unreadable.
    lumeno::testing::writeDeclaredDirectory(file, c.members, c.bytes);
    zip_source_t* source = zip_source_file_create(file.c_str(), 0, -1, nullptr);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(lumeno::unzip::weighDirectory(source), c.verdict);
    // weighDirectory only opens and closes the source, so it is still the test's to free.
    zip_source_free(source);
  }
  // An archive of 16-bit counts is not weighed; one libzip wrote is read.
  const std::string small = makeArchive({{"a.txt", "a"}});
  zip_source_t* source = zip_source_buffer_create(small.data(), small.size(), 0, nullptr);
  EXPECT_EQ(lumeno::unzip::weighDirectory(source), DirectoryVerdict::Fits);
  zip_source_free(source);
}

// A directory past 65535 members is a ZIP64 one: it unzips whole.
TEST(Unzip, AZip64DirectoryOfManyMembersUnzips) {
  const std::string archive = lumeno::testing::emptyEntriesArchive(70'000, "m");
  NemboList* list = nemboList_new();
  ASSERT_EQ(unzipInto(archive, list), 1);
  const std::vector<Seen> seen = walk(list);
  // Must stop the test on a mismatch, because back() on an empty vector is undefined.
  ASSERT_EQ(seen.size(), 70'000u);
  EXPECT_EQ(seen.back().name, u"m69999");
  EXPECT_EQ(seen.back().bytes, "");
  nemboList_free(&list, ZUH_zipEntryFree);
}

}  // namespace
