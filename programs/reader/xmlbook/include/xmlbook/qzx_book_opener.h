// QzxBookOpener: the three open steps of the own-format player (prepare,
// read, build) that turn a book file into a measured QzxBook, with the
// player's log texts, progress values and messages.  The player owns one,
// gives it its settings and callbacks, runs the steps on its open-book
// thread one after the other, stops at the first that answers false, and
// takes the model when all succeeded.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "xmlbook/qzx_book.h"

namespace Qorin {

class QzxBookOpener {
 public:
  using LogCallback = std::function<void(const std::u16string& text)>;
  using MessageCallback = std::function<void(int32_t message, int32_t extra)>;
  using ImageBookFactory = std::function<std::unique_ptr<QzxImageBookModel>()>;

  // --- the player's values the steps use ----------------------------------
  bool ready = false;  // the player holds a book file
  std::u16string bookPath;
  std::u16string imageBookLocation;  // from the book address, for image books
  LOGFONTW baseFont;
  int32_t lineSpace = 0;
  bool useSameFont = false;
  QzxMeasureContext* measureContext = nullptr;  // not owned; must be set before BuildBook
  QzxProgressCallback progressCallback;
  MessageCallback messageCallback;
  LogCallback logCallback;
  // Makes image-book models; without one, image books do not open.
  ImageBookFactory imageBookFactory;
  // Opens book packages; the shared package reader unless set.
  QzxPackageOpener packageOpener = OpenQzxBookPackage;
  // The last message identifier relayed (the player's state value).
  int32_t state = 0;

  bool IsOpened() const { return opened_; }
  bool PrepareBook();
  bool ReadBook();
  bool BuildBook();

  QzxBook* book() { return book_.get(); }
  // Hands the opened model over; the opener then holds none.
  std::unique_ptr<QzxBook> TakeBook();

 private:
  void Log(const char16_t* text) const;
  void Progress(int32_t percent) const;
  void RelayMessage(int32_t message);
  bool Fail(const char16_t* logText = nullptr);
  bool FinishAndMeasure(bool fromPackage);
  bool BuildPlainText();
  bool BuildDocumentFile();
  bool BuildPackage();
  bool BuildImageBook();

  bool opened_ = false;
  std::unique_ptr<QzxBook> book_;
};

}  // namespace Qorin
