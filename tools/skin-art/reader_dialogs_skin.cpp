// The reader's contents and search dialogs: the contents lists' background
// (207) and book-details button (209/210/235), the book-details card's
// background (212) with the captions of its fields, the search dialogs'
// background (182), their always-chosen text-search button (192), the
// look-up buttons (Korean dictionary 189/190/283, English dictionary
// 187/188/282, encyclopedia 185/186/281) and the search button
// (193/279/280).  The close button is the note dialogs' (138/335/336).
#include "reader_dialog_art.h"

namespace lumeno::skinart {
namespace {

constexpr uint32_t kCaption = 0x6B7A8F;

// The details card: the captions over the places the dialog writes the
// title, author, publisher, ISBN and list price.
SkinImage detailsCard() {
  SkinImage card = dialogBackground(212, 366, 446, u"도서 정보");
  auto background = card.draw;
  card.draw = [background](Canvas& canvas) {
    background(canvas);
    const struct {
      const char16_t* text;
      int left, top;
    } captions[] = {{u"제목", 38, 100}, {u"저자", 38, 196}, {u"출판사", 38, 276}, {u"ISBN", 38, 356},
                    {u"정가", 207, 356}};
    for (const auto& caption : captions) {
      canvas.label(caption.text, caption.left - 4, caption.top, caption.left + 44, caption.top + 16, 12, true,
                   kCaption);
      canvas.rect(caption.left, caption.top + 17, caption.left + (caption.left < 200 ? 292 : 89), caption.top + 18,
                  kDialogLine);
    }
  };
  return card;
}

}  // namespace

std::vector<SkinImage> readerDialogsSkin() {
  std::vector<SkinImage> images = {
      dialogBackground(207, 326, 626, u"목차"),
      dialogBackground(182, 321, 462, u"검색"),
      detailsCard(),
      dialogButton(192, 72, 30, u"본문", DialogLook::Pressed),
  };
  addDialogButton(images, 209, 210, 235, 320, 30, u"도서 정보 보기");
  addDialogButton(images, 189, 190, 283, 72, 30, u"국어사전");
  addDialogButton(images, 187, 188, 282, 72, 30, u"영어사전");
  addDialogButton(images, 185, 186, 281, 74, 30, u"백과사전");
  addDialogButton(images, 193, 279, 280, 42, 30, u"검색");
  return images;
}

}  // namespace lumeno::skinart
