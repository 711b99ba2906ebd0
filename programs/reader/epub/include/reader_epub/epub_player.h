// `CEpubPlayer`: the player of EPUB books (".bpub", ".ppub", ".epp",
// ".epub").  A ".bpub" is a store book package whose metadata names the
// book; the others show their file name as the title.
#pragma once

#include "reader_epub/epub_family_player.h"
#include "reader_epub/epub_reader_wrap.h"

namespace Qorin {

class CEpubPlayer : public CEpubFamilyPlayer {
 public:
  explicit CEpubPlayer(std::u16string bookPath, const EpubReaderApi& api = ilvaneApi());
  ~CEpubPlayer() override;

  bool PrepareBook() override;
  bool ReadBook() override;
  void DeleteBookFiles() override { DeleteFiles({}); }

 protected:
  int32_t LayOutEngine(const LayoutRequest& layout, const LoadProgressRelay& progress) override;
  int32_t SelectionAlpha() const override { return 100; }
  bool ShowsAdultBadge() override;
};

// The factory's maker of EPUB players.
std::unique_ptr<COstra> MakeEpubPlayer(std::u16string_view bookPath);

}  // namespace Qorin
