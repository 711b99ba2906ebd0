// The bench of the note tests that read a real EPUB book: the EPUB player
// over the real package reader and layout engine, its note context over the
// library module loaded from the program folder, in a temporary home, with
// the reader's messages recorded.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "db/vantiro_registry.h"
#include "laid_out_player.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "reader_epub/epub_player.h"
#include "reader_notes/shelvane_read_info_context.h"
#include "reader_notes_testing/program_shelvane.h"
#include "platform/paths.h"
#include "storebook/book_folders.h"
#include "testing/scratch.h"

namespace Qorin {

// Where the library keeps a book file `name`: its default shelf folder in
// the home's documents, made when missing.  Only a book in the library's
// folders is known by the store number in its name.
inline std::filesystem::path LibraryBookPath(const std::string& name) {
  const std::filesystem::path folder = lumeno::toNativePath(lumeno::bookFolders().defaultShelf);
  std::filesystem::create_directories(folder);
  return folder / name;
}

class LibraryPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VantiroRegistry::create()->setUserInfoSync(false);
    newTable = fakes::ProgramFolderShelvane();
    ASSERT_NE(newTable, nullptr);
    services.readInfo = [this](COstraNav& engine, std::u16string_view path, std::u16string_view) {
      return std::make_unique<ShelvaneReadInfoContext>(newTable(), engine, path, u"M1", newTable);
    };
    surface = lumeno::Bitmap::create(1024, 755);
    dc.selectBitmap(surface.get());
  }
  void TearDown() override { dc.selectBitmap(nullptr); }

  // The book opened and paginated in a page of the given size.
  std::unique_ptr<CEpubPlayer> Open(const std::filesystem::path& book, SIZE page = SIZE{1024, 755}) {
    auto player = std::make_unique<CEpubPlayer>(book.u16string());
    EXPECT_TRUE(fakes::LayOutBook(*player, services, dc, page));
    player->SetMessageCallback([this](int32_t id, int32_t) { messages.push_back(id); });
    return player;
  }

  lumeno::testing::TemporaryHome home;
  ShelvaneNewFunction newTable = nullptr;
  ReaderServices services;
  std::unique_ptr<lumeno::Bitmap> surface;
  lumeno::DeviceContext dc;
  std::vector<int32_t> messages;
};

}  // namespace Qorin
