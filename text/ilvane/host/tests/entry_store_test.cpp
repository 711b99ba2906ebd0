// The entry store on archives read from a file and from memory: entries are
// inflated when first asked for, so an entry nothing asks for costs nothing
// (its size comes from the directory) and a damaged one answers as missing
// without taking the rest of the book with it.
#include <gtest/gtest.h>

#include <fstream>

#include "bookpackage/package_writer.h"
#include "ilvane_host/epub_entry_store.h"
#include "ilvane_host/epub_file_host.h"
#include "testing/scratch.h"
#include "testing/zip64_archives.h"
#include "unzip/directory_budget.h"

namespace lumeno {
namespace {

constexpr char kDamagedContent[] = "a stored entry whose bytes no longer match its CRC";

std::string text(std::span<const uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

// An archive whose stored entry "OEBPS/damaged.jpg" has one byte changed
// after its CRC was written.
std::string archiveWithADamagedEntry() {
  std::string archive = bookpackage::makeZipArchive({{"mimetype", "application/epub+zip", true},
                                                     {"OEBPS/a.xhtml", "<p>first</p>"},
                                                     {"OEBPS/damaged.jpg", kDamagedContent, true}});
  const size_t at = archive.find(kDamagedContent);
  EXPECT_NE(at, std::string::npos);
  archive[at] ^= 0x20;
  return archive;
}

TEST(EpubEntryStore, ADamagedEntryIsMissingAndTheOthersStillRead) {
  testing::ScratchFolder scratch;
  const std::filesystem::path file = scratch.path() / "book.epub";
  std::ofstream(file, std::ios::binary) << archiveWithADamagedEntry();
  struct Case {
    const char* name;
    std::unique_ptr<EpubEntryStore> store;
  } cases[] = {
      {"file", EpubEntryStore::open(file, EpubEntryStore::ImageBackdrop::Page, 0, nullptr)},
      {"memory", EpubEntryStore::openBytes(archiveWithADamagedEntry(), EpubEntryStore::ImageBackdrop::Page, 0, nullptr)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.store);
    // Sizes come from the directory: the damaged entry has one until a read
    // finds it damaged.
    EXPECT_EQ(c.store->entrySize(u"OEBPS/damaged.jpg"), sizeof kDamagedContent - 1);
    EXPECT_EQ(c.store->entrySize(u"OEBPS/a.xhtml"), 12u);
    EXPECT_FALSE(c.store->entrySize(u"oebps/a.xhtml"));
    EXPECT_FALSE(c.store->entrySize(u"OEBPS/none.xhtml"));
    // Asked twice: a failed read is not retried into a different answer.
    for (int time = 0; time < 2; ++time) {
      EXPECT_FALSE(c.store->entry(u"OEBPS/damaged.jpg"));
      const auto first = c.store->entry(u"OEBPS/a.xhtml");
      ASSERT_TRUE(first);
      EXPECT_EQ(text(*first), "<p>first</p>");
      EXPECT_EQ(first->data()[first->size()], 0) << "a zero byte follows the entry";
      EXPECT_EQ(text(*c.store->entry(u"mimetype")), "application/epub+zip");
    }
    EXPECT_FALSE(c.store->entrySize(u"OEBPS/damaged.jpg")) << "the read found it damaged";
    EXPECT_EQ(c.store->entrySize(u"OEBPS/a.xhtml"), 12u);
    EXPECT_FALSE(c.store->entry(u"oebps/a.xhtml")) << "names match with their letter case";
    EXPECT_FALSE(c.store->entry(u"OEBPS/none.xhtml"));
  }
}

TEST(EpubEntryStore, WhatIsNoArchiveOpensNothing) {
  testing::ScratchFolder scratch;
  std::ofstream(scratch.path() / "not.epub", std::ios::binary) << "PK this is no archive";
  std::filesystem::create_directory(scratch.path() / "folder.epub");
  for (const char* name : {"not.epub", "folder.epub", "missing.epub"}) {
    EpubEntryStore::OpenError error;
    EXPECT_FALSE(EpubEntryStore::open(scratch.path() / name, EpubEntryStore::ImageBackdrop::Page, 0, &error)) << name;
    EXPECT_FALSE(error.text.empty()) << name;
    EXPECT_FALSE(error.tooLarge) << name;
  }
  EpubEntryStore::OpenError error;
  EXPECT_FALSE(EpubEntryStore::openBytes("PK this is no archive", EpubEntryStore::ImageBackdrop::Page, 0, &error));
  EXPECT_FALSE(error.text.empty());
}

// A book of more members than 16-bit counts hold has a ZIP64 directory and
// opens, from a file and from memory; one whose directory the memory budget
// cannot hold is refused as too large, in words of its own, by the store and
// by the host the tools open books with.
TEST(EpubEntryStore, ManyMembersOpenUntilTheirDirectoryPassesTheBudget) {
  testing::ScratchFolder scratch;
  const std::string archive = testing::emptyEntriesArchive(70'000, "OEBPS/p");
  const std::filesystem::path many = scratch.path() / "many.epub";
  std::ofstream(many, std::ios::binary) << archive;
  std::unique_ptr<EpubEntryStore> stores[] = {
      EpubEntryStore::open(many, EpubEntryStore::ImageBackdrop::Page, 0, nullptr),
      EpubEntryStore::openBytes(archive, EpubEntryStore::ImageBackdrop::Page, 0, nullptr)};
  for (const auto& store : stores) {
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->entry(u"OEBPS/p69999"));
    EXPECT_FALSE(store->entry(u"OEBPS/p70000"));
  }

  const std::filesystem::path crowded = scratch.path() / "crowded.epub";
  testing::writeDeclaredDirectory(crowded, unzip::kDirectoryBudget / 100, unzip::kDirectoryBudget);
  EpubEntryStore::OpenError error;
  EXPECT_FALSE(EpubEntryStore::open(crowded, EpubEntryStore::ImageBackdrop::Page, 0, &error));
  EXPECT_TRUE(error.tooLarge);
  EXPECT_EQ(error.text, EpubEntryStore::kTooManyMembers);
  std::string told;
  EXPECT_FALSE(EpubFileHost::open(crowded, {}, &told));
  EXPECT_EQ(told, EpubEntryStore::kTooManyMembers);
}

}  // namespace
}  // namespace lumeno
