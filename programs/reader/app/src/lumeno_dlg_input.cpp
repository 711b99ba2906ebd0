// The main window's input (lumeno_dlg.h): the key table, the wheel, clicks in
// the turn zones, links and objects under the pointer, drags that scroll or
// select text, and the selection tool-tip.  What a key or click does depends
// on the view kind of the book on screen.  While an open runs, the players
// belong to the open-book worker: the page keys are kept for the book that
// opens, the rest of the input waits until it ends.
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTime>
#include <QWheelEvent>
#include <QWindow>
#include <optional>

#include "reader_app/lumeno_dlg.h"
#include "reader_app/page_slider.h"
#include "platform/text.h"
#include "reader_app/reader_skin.h"
#include "reader_epub/page_objects.h"
#include "reader_toolbar/child_dlg.h"
#include "reader_app/tool_tip_dlg.h"

namespace Qorin {
namespace {

// The object kinds a player's hit test answers.
enum HitKind : int32_t {
  kHitText = 2,
  kHitInternalLink = 3,
  kHitImage = 4,
  kHitImageLink = 5,
  kHitAudioClip = 9,
  kHitActiveObject = 17,
  kHitWebLink = 33,
};

POINT toPoint(QPoint p) { return POINT{p.x(), p.y()}; }

bool scrollsByDrag(int32_t kind) { return kind == kViewQzxImage || kind == kViewPdf; }

// The move of a page key, whatever the book.
std::optional<Destination> PageMoveOfKey(int key) {
  switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_PageUp:
    case Qt::Key_Left:
    case Qt::Key_Insert:
      return Destination::Back();
    case Qt::Key_Clear:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_PageDown:
    case Qt::Key_Right:
      return Destination::Forward();
    case Qt::Key_Home:
      return Destination::First();
    case Qt::Key_End:
      return Destination::Last();
    default:
      return std::nullopt;
  }
}

}  // namespace

void CLumenoDlg::PressMove(const Destination& destination) {
  // Pressed as the window appears, it means the book that opens.
  if (host_.IsOpening()) return host_.KeepMoveForOpen(destination);
  Move(destination);
}

// A wheel turned while a book opens turns its page once it shows, as a
// page key does: what else the wheel would do depends on the book.
void CLumenoDlg::TurnByWheelDuringOpen(int delta) {
  if (delta > 0) PreviousPage();
  if (delta < 0) NextPage();
}

bool CLumenoDlg::CtrlHeld() const { return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier; }

// ---- Keys and the wheel -----------------------------------------------------

bool CLumenoDlg::HandleReaderKey(QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
    if (host_.IsOpening()) {
      TurnByWheelDuringOpen(delta);
      return true;
    }
    COstra* player = host_.CurrentPlayer();
    if (!player) return true;
    const int32_t kind = player->GetViewKind();
    const int32_t step = CtrlHeld() ? 10 : 100;
    if (kind == kViewQzxImage) {
      if (player->IsZoomedIn()) ScrollView(0, delta > 0 ? -step : step);
    } else if (kind != kViewQzxFlash) {
      if (delta > 0) PreviousPage();
      if (delta < 0) NextPage();
    }
    return true;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const bool ctrl = key->modifiers() & Qt::ControlModifier;
  const bool keypad = key->modifiers() & Qt::KeypadModifier;
  if (key->key() == Qt::Key_M && !ctrl) return false;
  if (const std::optional<Destination> move = PageMoveOfKey(key->key())) {
    PressMove(*move);
    return true;
  }
  if (host_.IsOpening()) return true;
  const int32_t kind = host_.GetViewKind();
  switch (key->key()) {
    case Qt::Key_Up:
      if (scrollsByDrag(kind)) ScrollView(0, ctrl ? -10 : -100);
      break;
    case Qt::Key_Down:
      if (scrollsByDrag(kind)) ScrollView(0, ctrl ? 10 : 100);
      break;
    case Qt::Key_M: ShowContents(); break;
    case Qt::Key_Asterisk:
      if (keypad) ZoomIn();
      break;
    case Qt::Key_Plus: case Qt::Key_Equal: ZoomIn(); break;
    case Qt::Key_Slash:
      if (keypad) ZoomOut();
      break;
    case Qt::Key_Minus: case Qt::Key_Underscore: ZoomOut(); break;
    default: break;
  }
  return true;
}

void CLumenoDlg::keyPressEvent(QKeyEvent* event) {
  if (!HandleReaderKey(event)) QWidget::keyPressEvent(event);
}

void CLumenoDlg::wheelEvent(QWheelEvent* event) {
  // A wheel turned while one of the reader's panels has the focus acts as
  // the panel's own would; only the window's own wheel stops at the ends.
  QWidget* focus = QApplication::focusWidget();
  if (focus && focus != this && isAncestorOf(focus)) {
    HandleReaderKey(event);
    return;
  }
  OnMouseWheel(event);
}

void CLumenoDlg::OnMouseWheel(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (host_.IsOpening()) return TurnByWheelDuringOpen(delta);
  COstra* player = host_.CurrentPlayer();
  if (!player) return event->ignore();
  const int32_t kind = player->GetViewKind();
  if (kind == kViewQzxImage && player->IsZoomedIn()) {
    const int32_t step = CtrlHeld() ? 10 : 100;
    ScrollView(0, delta > 0 ? -step : step);
    return event->ignore();
  }
  if (kind == kViewQzxFlash) return event->ignore();
  if (delta > 0 && player->CanGoBack()) return PreviousPage();
  if (delta < 0 && player->CanGoForward()) return NextPage();
  event->ignore();
}

// ---- Zoom, scrolling --------------------------------------------------------

void CLumenoDlg::ZoomIn() {
  host_.Zoom(true, CtrlHeld() ? 1.01 : 1.1);
  update();
}

void CLumenoDlg::ZoomOut() {
  host_.Zoom(false, CtrlHeld() ? 1.01 : 1.1);
  update();
}

void CLumenoDlg::ScrollView(int32_t horizontal, int32_t vertical) {
  COstra* player = host_.CurrentPlayer();
  if (!player) return;
  player->ScrollBy(horizontal, vertical);
  host_.ApplySettings();
  update();
}

// ---- Mouse --------------------------------------------------------------------

void CLumenoDlg::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::RightButton) return OnRButtonDown(point);
  if (event->button() != Qt::LeftButton) return;
  // The frameless window's borders resize it, except while it fills the screen.
  if (!maximised_ && !wideView_) {
    if (Qt::Edges edges = ResizeEdgesAt(point, width(), height())) {
      if (windowHandle()) windowHandle()->startSystemResize(edges);
      return;
    }
  }
  OnLButtonDown(point);
}

void CLumenoDlg::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  UpdateCursor(point);
  OnMouseMove(point, event->buttons() & Qt::LeftButton);
}

void CLumenoDlg::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) OnLButtonUp(event->position().toPoint());
}

void CLumenoDlg::OnLButtonDown(QPoint point) {
  buttonDown_ = true;
  pressTicks_ = 0;
  pressTimer_.start();
  hasAnchor_ = false;
  lastMousePoint_ = point;
  // Nothing on the page answers before the book shows but the turn arrows.
  if (host_.IsOpening()) return TurnZonesClicked(point);
  COstra* player = host_.CurrentPlayer();
  if (player && QRect(0, 0, width(), height()).contains(point)) {
    switch (host_.HitTestPage(toPoint(point))) {
      case kHitInternalLink: case kHitImageLink: return FollowLink(point);
      case kHitAudioClip: return PlayAudioClip(point);
      case kHitActiveObject: return ClickObjectAt(point);
      case kHitWebLink: return OpenWebLink(point);
      default: break;
    }
  }
  if (host_.GetViewKind() != kViewPdf) {
    toolTip_->hide();
    if (player) host_.ApplySettings();  // redraws the page without a selection box
    update();
  }
  TurnZonesClicked(point);
  // Outside the page's controls the band across the top drags the window.
  if (!wideView_ && point.y() <= kToolbarBand && windowHandle()) windowHandle()->startSystemMove();
}

void CLumenoDlg::TurnZonesClicked(QPoint point) {
  const ClientZones zones{width(), height()};
  if (zones.SliderBand(point)) {
    slider_->show();
  } else if (zones.LeftTurn(point)) {
    leftArrow_->setPixmap(ReaderSkin(IDB_LEFT_ARROW_PRESSED));
    PreviousPage();
  } else if (zones.RightTurn(point)) {
    rightArrow_->setPixmap(ReaderSkin(IDB_RIGHT_ARROW_PRESSED));
    NextPage();
  } else {
    slider_->hide();
  }
}

void CLumenoDlg::OnMouseMove(QPoint point, bool leftHeld) {
  const ClientZones zones{width(), height()};
  const int32_t kind = host_.GetViewKind();
  if (zones.SliderBand(point)) {
    if (kind != kViewQzxFlash) {
      slider_->show();
    }
  } else if (zones.LeftTurn(point)) {
    leftArrow_->show();
  } else if (zones.RightTurn(point)) {
    rightArrow_->show();
  } else {
    if (leftHeld && buttonDown_ && !host_.IsOpening() && pressTicks_ >= 1) {
      if (scrollsByDrag(kind)) {
        ScrollView(lastMousePoint_.x() - point.x(), lastMousePoint_.y() - point.y());
        moved_ = true;
      } else if (kind == kViewEpub) {
        DragSelect(point);
      }
    }
    slider_->hide();
  }
  if (wideView_) {
    // The wide view's toolbar comes down while the mouse is at the top.
    const bool strip = zones.WideToolbarStrip(point);
    mark_->setPixmap(ReaderSkin(strip ? IDB_BOOKMARK_MARK_FAINT : IDB_BOOKMARK_MARK));
    toolbar_->setVisible(strip);
  }
  lastMousePoint_ = point;
}

void CLumenoDlg::DragSelect(QPoint point) {
  if (!hasAnchor_) {
    const int32_t kind = host_.HitTestPage(toPoint(point));
    if (kind != kHitText && kind != kHitInternalLink) return;
  }
  EpubObjectInfo object{};
  COstra* player = host_.CurrentPlayer();
  if (!player || !host_.ObjectAtPoint(player->GetCurrentPage(), toPoint(point), object)) return;
  host_.ApplySettings();
  // Object 0 is a real place, so whether a selection began is kept apart
  // from where.
  if (!hasAnchor_) {
    hasAnchor_ = true;
    selectionAnchor_ = object.first;
    anchorPoint_ = point;
    lineHeight_ = std::max<int32_t>(object.bottom - object.top, 1);
  }
  selectionEndPos_ = object.end;
  host_.DrawSelectionBox(selectionAnchor_, selectionEndPos_);
  std::u16string text = host_.GetSelectedText(selectionAnchor_, selectionEndPos_);
  if (!text.empty()) {
    toolTip_->hide();
    selectedText_ = std::move(text);
    selectionStart_ = selectionAnchor_;
    selectionEnd_ = selectionEndPos_;
  }
  moved_ = true;
  update();
}

void CLumenoDlg::OnLButtonUp(QPoint point) {
  const ClientZones zones{width(), height()};
  if ((zones.LeftTurn(point) || zones.RightTurn(point)) && !zones.SliderBand(point)) pressTicks_ = 0;
  COstra* player = host_.IsOpening() ? nullptr : host_.CurrentPlayer();
  const int32_t kind = player ? player->GetViewKind() : kViewNone;
  if (pressTicks_ == 0 && !moved_ && buttonDown_ && player && kind == kViewEpub) {
    EpubObjectInfo object{};
    if (host_.ObjectAtPoint(player->GetCurrentPage(), toPoint(point), object)) {
      for (const CScrap& scrap : player->GetScrapList()) {
        if (scrap.kind != kNoteHighlight && scrap.kind != kNoteMemo) continue;
        const int32_t start = scrap.start.value, end = scrap.end.value;
        if (!(start <= object.first && object.end <= end)) continue;
        if (scrap.kind == kNoteMemo) {
          dialogs_.RunMemoDialog(*this, start, end);
        } else {
          selectedText_ = host_.GetSelectedText(start, end);
          selectionStart_ = start;
          selectionEnd_ = end;
          const auto [top, bottom] = NoteLines(point, start, end);
          PlaceToolTip(point, top, bottom, start, end);
        }
        break;
      }
    }
  } else if (pressTicks_ >= 1 && moved_ && buttonDown_ && kind == kViewEpub) {
    // Each end point lies inside its line: a line's height either side of
    // it covers that line.
    PlaceToolTip(point, std::min(anchorPoint_.y(), point.y()) - lineHeight_,
                 std::max(anchorPoint_.y(), point.y()) + lineHeight_, selectionStart_, selectionEnd_);
  }
  hasAnchor_ = false;
  selectionAnchor_ = selectionEndPos_ = 0;
  buttonDown_ = moved_ = false;
  leftArrow_->setPixmap(ReaderSkin(IDB_LEFT_ARROW));
  rightArrow_->setPixmap(ReaderSkin(IDB_RIGHT_ARROW));
  pressTicks_ = 0;
  pressTimer_.stop();
  update();
}

void CLumenoDlg::PlaceToolTip(QPoint point, int32_t top, int32_t bottom, int32_t start, int32_t end) {
  toolTip_->hide();
  toolTip_->SetPoint(ToolTipPlace(point, top, bottom, toolTip_->size(), width(), height()));
  toolTip_->SetSelection(start, end);
  toolTip_->show();
}

std::pair<int32_t, int32_t> CLumenoDlg::NoteLines(QPoint point, int32_t start, int32_t end) {
  COstra* player = host_.CurrentPlayer();
  EpubObjectInfo object{};
  if (!player || !host_.ObjectAtPoint(player->GetCurrentPage(), toPoint(point), object))
    return {point.y() - 20, point.y() + 20};
  const int32_t line = std::max<int32_t>(object.bottom - object.top, 1);
  const auto inNote = [&](int32_t y) {
    EpubObjectInfo at{};
    return host_.ObjectAtPoint(player->GetCurrentPage(), POINT{point.x(), y}, at) && start <= at.first &&
           at.first < end;
  };
  int32_t top = point.y(), bottom = point.y();
  // A note's first and last lines may lie beside the point's x: one line
  // more each way covers them.
  for (int steps = 0; steps < 200 && top - line >= 0 && inNote(top - line); ++steps) top -= line;
  for (int steps = 0; steps < 200 && bottom + line < height() && inNote(bottom + line); ++steps) bottom += line;
  return {top - 2 * line, bottom + 2 * line};
}

void CLumenoDlg::OnRButtonDown(QPoint point) {
  if (host_.IsOpening() || !host_.CurrentPlayer()) return;
  const int32_t kind = host_.HitTestPage(toPoint(point));
  if (kind == kHitImage || kind == kHitImageLink) ShowFullSizeImage(point);
}

void CLumenoDlg::UpdateCursor(QPoint point) {
  if (!maximised_ && !wideView_) {
    const Qt::Edges edges = ResizeEdgesAt(point, width(), height());
    if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge)) return setCursor(Qt::SizeFDiagCursor);
    if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge)) return setCursor(Qt::SizeBDiagCursor);
    if (edges == Qt::TopEdge || edges == Qt::BottomEdge) return setCursor(Qt::SizeVerCursor);
    if (edges == Qt::LeftEdge || edges == Qt::RightEdge) return setCursor(Qt::SizeHorCursor);
  }
  const ClientZones zones{width(), height()};
  if (!maximised_ && bookOpened_ && zones.BottomRightGrip(point)) return setCursor(Qt::SizeFDiagCursor);
  if (!maximised_ && bookOpened_ && zones.BottomLeftGrip(point)) return setCursor(Qt::SizeBDiagCursor);
  if (zones.LeftTurn(point) || zones.RightTurn(point)) return setCursor(Qt::PointingHandCursor);
  setCursor(Qt::ArrowCursor);
}

// ---- Links and objects ----------------------------------------------------------

void CLumenoDlg::FollowLink(QPoint point) {
  LinkTarget link;
  if (!host_.CurrentPlayer()->ClickLink(toPoint(point), link)) return;
  Move(Destination::AfterChange(Destination::Change::Font, MarkablePosition{link.position}));
}

void CLumenoDlg::OpenWebLink(QPoint point) {
  LinkTarget link;
  if (host_.CurrentPlayer()->ClickLink(toPoint(point), link)) dialogs_.OpenWebLink(link.target);
}

void CLumenoDlg::ClickObjectAt(QPoint point) {
  if (host_.HitTestPage(toPoint(point)) == kHitActiveObject) host_.CurrentPlayer()->ClickObject(toPoint(point));
}

void CLumenoDlg::ShowFullSizeImage(QPoint point) {
  std::u16string name;
  std::vector<uint8_t> bytes;
  if (host_.CurrentPlayer()->HitTestContent(toPoint(point), name, bytes)) dialogs_.ShowFullSizeImage(*this, name, bytes);
}

void CLumenoDlg::PlayAudioClip(QPoint point) {
  std::u16string name;
  std::vector<uint8_t> bytes;
  if (!host_.CurrentPlayer()->HitTestContent(toPoint(point), name, bytes)) return;
  // A fresh file in the data folder named by the second and millisecond.
  const QTime now = QTime::currentTime();
  const std::filesystem::path path =
      host_.Config().dataFolder / lumeno::utf16ToUtf8(lumeno::u16format(u"tf%d%d", now.second(), now.msec()));
  QFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
  file.close();
  if (!dialogs_.PlayAudioClip(*this, lumeno::utf8ToUtf16(path.string()))) host_.Config().messages.ShowMessage(0, 58);
}

}  // namespace Qorin
