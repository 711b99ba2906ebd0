// `CKpcPlayer`: the player of KPC books (".kpub", an EPUB publication in a
// ZIP archive).  The book's metadata lies in a companion book package of the
// same name with the extension ".hsc" beside it; without one the book still
// opens, nameless.
#pragma once

#include "reader_epub/epub_family_player.h"
#include "reader_epub/kpc_reader_wrap.h"

namespace Qorin {

class CKpcPlayer : public CEpubFamilyPlayer {
 public:
  explicit CKpcPlayer(std::u16string bookPath, const EpubReaderApi& api = ilvaneApi());
  ~CKpcPlayer() override;

  int32_t GetBookType() override { return kKpcBookType; }
  bool PrepareBook() override;
  bool ReadBook() override;
  void DeleteBookFiles() override;
  // The companion package found beside the book; empty when there is none.
  const std::u16string& CompanionPath() const { return companionPath_; }

 protected:
  int32_t LayOutEngine(const LayoutRequest& layout, const LoadProgressRelay& progress) override;
  int32_t SelectionAlpha() const override { return 200; }
  bool ShowsAdultBadge() override { return adult_; }

 private:
  static constexpr int32_t kKpcBookType = 22;
  std::u16string companionPath_;
};

// The factory's maker of KPC players.
std::unique_ptr<COstra> MakeKpcPlayer(std::u16string_view bookPath);

}  // namespace Qorin
