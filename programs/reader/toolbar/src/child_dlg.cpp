// The reader's toolbar panel (child_dlg.h).
#include "reader_toolbar/child_dlg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <filesystem>

#include "launch/launch_targets.h"
#include "platform/paths.h"
#include "platform/window_messages.h"
#include "reader/reader_host.h"
#include "runenv/running_programs.h"
#include "ui/bitmap_button_trans.h"
#include "ui/interface_font.h"
#include "ui/qt_text.h"
#include "ui/skin_pixmap.h"

namespace Qorin {
namespace {

using lumeno::ui::ToQString;

// Builds the toolbar's widgets once and afterwards only rearranges them: changes of book, width,
// or compact, wide or maximised look set a field and end in LayoutButtons, which asks
// LayoutToolbar for places and bitmaps. Clicks and shortcut keys meet in OnCommand, which calls
// the owner window, the reading host or the player. An event filter on the toolbar and its buttons
// sees keys and wheel turns before the widgets do. The look fields must be set before a layout
// runs, and a resize also starts one.
constexpr const char* kSkin = "reader";

const QPixmap& skin(int id) { return lumeno::ui::SkinPixmap(kSkin, id, lumeno::ui::kSkinKeyColour); }

// Each button is named for the test driver, which clicks it through the
// window system.
constexpr struct {
  int id;
  const char* name;
} kButtons[] = {
    {IDC_TB_MINIMISE, "readerMinimise"},
    {IDC_TB_MAXIMISE, "readerMaximise"},
    {IDC_TB_CLOSE, "readerClose"},
    {IDC_TB_LIBRARY, "readerLibrary"},
    {IDC_TB_CONTENTS, "readerContents"},
    {IDC_TB_SEARCH, "readerSearch"},
    {IDC_TB_SINGLE_PAGE, "readerSinglePage"},
    {IDC_TB_WIDE, "readerWide"},
    {IDC_TB_BOOKMARK, "readerBookmark"},
    {IDC_TB_SETTINGS, "readerSettings"},
    {IDC_TB_SCRAPS, "readerScraps"},
    {IDC_TB_DEVICE_COPY, "readerDeviceCopy"},
};

}  // namespace

CChildDlg::CChildDlg(ToolbarOwner& owner)
    : QWidget(owner.OwnerWindow()),
      owner_(owner),
      deviceLibraryPath_([] { return W618DeviceLibrary::DefaultLibraryPath(); }) {
  // Makes moves arrive with no button held, which mouseMoveEvent needs to report the pointer to
  // the main window.
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  // The same filter goes on the buttons below, so a shortcut works whether the toolbar or one of
  // its buttons has the focus.
  installEventFilter(this);
  logo_ = new QLabel(this);
  logo_->setPixmap(skin(IDB_TOOLBAR_LOGO));
  // Presses on the logo fall through to the toolbar and can drag the window; the title gets the
  // same treatment.
  logo_->setAttribute(Qt::WA_TransparentForMouseEvents);
  title_ = new QLabel(this);
  lumeno::ui::UseHeavyWhiteText(*title_, 18);
  title_->setAttribute(Qt::WA_TransparentForMouseEvents);
  title_->hide();
  for (const auto& named : kButtons) {
    const int id = named.id;
    auto* button = new lumeno::ui::CBitmapButtonTrans(this, kSkin);
    button->setObjectName(QString::fromLatin1(named.name));
    button->installEventFilter(this);
    connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
    buttons_[id] = button;
  }
}

CChildDlg::~CChildDlg() = default;

// Gives null for the logo and the title, which are labels outside the map. LayoutButtons relies on
// this to load bitmaps into buttons only.
lumeno::ui::CBitmapButtonTrans* CChildDlg::Button(int id) const {
  auto found = buttons_.find(id);
  return found == buttons_.end() ? nullptr : found->second;
}

void CChildDlg::SetDeviceLibraryPath(std::function<std::u16string()> path) {
  deviceLibraryPath_ = std::move(path);
  // The copier took its own copy of the path function when it was made. Dropping it makes the next
  // device copy build a new one with the new path.
  deviceCopier_.reset();
}

void CChildDlg::OnInitDialog() {
  setGeometry(0, 0, owner_.OwnerWindow()->width(), kToolbarHeight);
  // Read before the layout, which picks bitmaps by this field.
  maximisedLook_ = owner_.IsMaximised();
  LayoutButtons();
  show();
}

void CChildDlg::PlaceInWindow(int clientWidth) {
  if (wide_) {
    setGeometry(0, 0, clientWidth, kWideToolbarHeight);
  } else {
    // Off the window's etched edge once the wide view has been left.
    const int x = geometry().x();
    // The x of the last placement tells the two cases apart. It is 0 until the wide view is first
    // left and 1 after that, so a client width of 1000 gives 1000 at (0,0) or 997 at (1,1).
    setGeometry(x, x, clientWidth - (x ? 3 : 0), kToolbarHeight);
  }
}

bool CChildDlg::TwoPageViewFor(int32_t viewKind) const {
  const ReaderConfig& config = owner_.Host().Config();
  // Image books and PDFs share one setting, and the other kinds use the second.
  return viewKind == kViewQzxImage || viewKind == kViewPdf ? config.view.imageTwoPageView : config.view.twoPageView;
}

// Changes the fields only. Callers follow it with LayoutButtons, which draws the new look.
void CChildDlg::ShowSinglePageLook(bool twoPageView) {
  twoPageLook_ = twoPageView;
  singlePageState_ = Qorin::SinglePageState(twoPageView);
}

void CChildDlg::LayoutButtons() {
  ReaderHost& host = owner_.Host();
  COstra* player = host.CurrentPlayer();
  ToolbarState state;
  state.width = width();
  state.viewKind = host.GetViewKind();
  state.storePurchase = player && player->IsStorePurchase();
  state.compact = compact_;
  state.wide = wide_;
  state.maximised = maximisedLook_;
  state.twoPageView = twoPageLook_;
  for (const ToolbarControlPlace& control : LayoutToolbar(state)) {
    // Null for the two labels until the next lines replace it. Any other id that LayoutToolbar
    // returns must be listed in kButtons, because the widget is used without a check.
    QWidget* widget = Button(control.id);
    if (control.id == IDC_TB_LOGO) widget = logo_;
    if (control.id == IDC_TB_TITLE) widget = title_;
    widget->setGeometry(control.place);
    widget->setVisible(control.visible);
    if (auto* button = Button(control.id)) {
      button->LoadBitmaps(control.bitmaps.normal, control.bitmaps.pressed);
      button->SetHoverBitmap(control.bitmaps.hover);
    }
  }
  // The title is refreshed in the wide view only, where it is shown. Without a player the old text
  // stays.
  if (wide_ && player) title_->setText(ToQString(player->GetTitle()));
  update();
}

void CChildDlg::UpdateForPlayer() {
  // Must come before the layout, which reads the two-page look set here.
  ShowSinglePageLook(TwoPageViewFor(owner_.Host().GetViewKind()));
  LayoutButtons();
}

void CChildDlg::SetMaximisedLook(bool maximised) {
  maximisedLook_ = maximised;
  LayoutButtons();
}

void CChildDlg::SetCompact(bool compact) {
  // Repeated calls with the same value cost no new layout.
  if (compact_ == compact) return;
  compact_ = compact;
  LayoutButtons();
}

// ---- Commands -----------------------------------------------------------------

void CChildDlg::OnCommand(int id) {
  ReaderHost& host = owner_.Host();
  COstra* player = host.CurrentPlayer();
  auto noBook = [&] { host.Config().messages.ShowMessage(0, 24); };
  switch (id) {
    case IDC_TB_MINIMISE:
      owner_.OwnerWindow()->showMinimized();
      owner_.OwnerWindow()->update();
      break;
    case IDC_TB_MAXIMISE: owner_.ToggleMaximise(); break;
    // The close ends the reader whenever it is pressed, a book still
    // opening too (the open stops with it).
    case IDC_TB_CLOSE:
      owner_.OnCancel();
      break;
    case IDC_TB_LIBRARY: OnLibrary(); break;
    case IDC_TB_CONTENTS: owner_.ShowContents(); break;
    case IDC_TB_SEARCH: owner_.ShowSearch(); break;
    case IDC_TB_SINGLE_PAGE:
      if (!owner_.BookOpened()) return noBook();
      OnSinglePage();
      break;
    case IDC_TB_WIDE:
      if (!owner_.BookOpened()) return noBook();
      OnWideView();
      break;
    case IDC_TB_BOOKMARK:
      if (owner_.RequireLogin()) owner_.AddBookmarkHere();
      break;
    case IDC_TB_SETTINGS: owner_.ShowSettings(); break;
    case IDC_TB_SCRAPS:
      // Login is asked for before the book is looked at, so a reader who is not logged in does not
      // get the message about a missing book.
      if (!owner_.RequireLogin()) break;
      if (!player) return noBook();
      player->ShowScrapList();
      break;
    case IDC_TB_DEVICE_COPY: OnDeviceCopy(); break;
    default: break;
  }
}

// A store book's library is the shelf: the running one comes forward, else
// the installed one starts.  Any other book just leaves the reader's state
// saying the library was asked for.
void CChildDlg::OnLibrary() {
  ReaderHost& host = owner_.Host();
  COstra* player = host.CurrentPlayer();
  if (player && player->IsStorePurchase()) {
    if (lumeno::windowExists(lumeno::kShelfCaption)) {
      lumeno::sendRaise(lumeno::kShelfCaption);
      return;
    }
    const std::u16string folder = lumeno::fromNativePath(host.Config().programFolder);
    const std::u16string shelf = lumeno::joinPath(folder, lumeno::LaunchTargetProgram(lumeno::kLaunchShelf));
    // Passed to is_regular_file so that a path that cannot be read counts as no file and does not
    // throw.
    std::error_code error;
    // Checked from left to right: a known folder, an existing program, then the start itself. If
    // one fails, control drops to the lines after the block, as for a book that is not a store
    // purchase.
    if (!folder.empty() && std::filesystem::is_regular_file(lumeno::toNativePath(shelf), error) &&
        lumeno::startShelf(folder, u"")) {
      return;
    }
  }
  host.Config().lastReaderState = 1;
  if (player) player->HideFlash();
}

// Each click flips the stored two-page setting of the book's kind (text
// books and image books keep their own) and shows it at once.
void CChildDlg::OnSinglePage() {
  ReaderHost& host = owner_.Host();
  const int32_t kind = host.GetViewKind();
  // The new state is the opposite of the stored one. With two pages stored this is false, so the
  // owner is asked for a single page and the button then offers two.
  const bool twoPages = !TwoPageViewFor(kind);
  owner_.SetSinglePage(!twoPages);
  ShowSinglePageLook(twoPages);
  // The current setting is read from Config but the new one is written to pending; the commit
  // below decides whether there is anything to apply.
  if (kind == kViewQzxImage || kind == kViewPdf) {
    host.pending.imageTwoPageView = twoPages;
  } else if (kind == kViewQzxText || kind == kViewEpub) {
    host.pending.twoPageView = twoPages;
  }
  LayoutButtons();
  // The page is rebuilt only if the commit reports a change. The page controls and the bookmark
  // mark come after ApplySettings because they depend on the page then shown.
  if (host.CommitSettingsChanged()) {
    host.ApplySettings();
    owner_.UpdatePageControls();
    owner_.ShowMarkForPage();
    owner_.OwnerWindow()->update();
  }
}

void CChildDlg::OnWideView() {
  ReaderHost& host = owner_.Host();
  QWidget* window = owner_.OwnerWindow();
  if (wide_) {
    host.pending.widePageView = false;
    owner_.ToggleWideView();
    // Set before setGeometry, since a resize runs LayoutButtons and that picks the layout by this
    // field. The other branch keeps the same order.
    wide_ = false;
    // Leaves the toolbar at x = 1, which PlaceInWindow later reads back to keep the same inset.
    setGeometry(1, 1, window->width() - 3, kToolbarHeight);
    show();
  } else {
    host.pending.widePageView = true;
    owner_.ToggleWideView();
    wide_ = true;
    setGeometry(0, 0, window->width(), kWideToolbarHeight);
    // The window shows the strip again when the mouse reaches the top.
    hide();
  }
  // Needed besides the resize event, which a hidden widget does not get at once.
  LayoutButtons();
  update();
}

void CChildDlg::OnDeviceCopy() {
  COstra* player = owner_.Host().CurrentPlayer();
  // The copier is kept between clicks, so the device library it loads is reused.
  if (!deviceCopier_) {
    deviceCopier_ = std::make_unique<DeviceBookCopier>(
        deviceLibraryPath_, [this](const std::u16string& text) { owner_.ShowMessageBox(text); });
  }
  // Override cursors stack up in Qt, so this call and the restore at the end must stay paired on
  // every path.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (player) {
    deviceCopier_->Copy(player->BookPath(), player->GetTitle(), player->CanCopyToDevice());
  } else {
    // With no book the copier still runs, with empty texts and no permission, so the answer to the
    // user comes from one place.
    deviceCopier_->Copy(u"", u"", false);
  }
  QApplication::restoreOverrideCursor();
}

// ---- Window messages -------------------------------------------------------------

bool CChildDlg::PreTranslateMessage(QEvent* event) {
  // Returns true when the event is used up. A wheel turn passes on the owner's answer, so an
  // unused turn continues to the widget, whereas a key handed to the main window below counts as
  // used whatever the owner says.
  if (event->type() == QEvent::Wheel) return owner_.HandleReaderKey(event);
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const ToolbarKeyAction action = ToolbarKey(key->key(), key->modifiers() & Qt::ControlModifier);
  switch (action.kind) {
    case ToolbarKeyAction::kSwallow: return true;
    case ToolbarKeyAction::kCommand: OnCommand(action.command); return true;
    // Leaves the key to Qt's normal handling in the focused widget.
    case ToolbarKeyAction::kDefault: return false;
    case ToolbarKeyAction::kMainWindow: owner_.HandleReaderKey(event); return true;
  }
  return false;
}

bool CChildDlg::eventFilter(QObject* watched, QEvent* event) {
  if (PreTranslateMessage(event)) return true;
  return QWidget::eventFilter(watched, event);
}

void CChildDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Drawing into the whole rectangle stretches the bitmap to the toolbar's current width.
  painter.drawPixmap(rect(), skin(wide_ ? IDB_TOOLBAR_WIDE_BACKGROUND : IDB_TOOLBAR_BACKGROUND));
}

// Also reached through the setGeometry calls above whenever they change the size.
void CChildDlg::resizeEvent(QResizeEvent*) { LayoutButtons(); }

void CChildDlg::mousePressEvent(QMouseEvent* event) {
  // Other buttons do nothing here. A left press moves the window only outside the wide and
  // maximised views, and only once a native window handle exists.
  if (event->button() != Qt::LeftButton) return;
  QWidget* window = owner_.OwnerWindow();
  // The toolbar is the window's title bar.
  if (!owner_.IsWideView() && !owner_.IsMaximised() && window->windowHandle()) window->windowHandle()->startSystemMove();
}

void CChildDlg::mouseMoveEvent(QMouseEvent* event) {
  // The owner works in its own window's coordinates, so the point is mapped from the toolbar,
  // which may sit at (1,1).
  owner_.ToolbarMouseMove(mapTo(owner_.OwnerWindow(), event->position().toPoint()), event->buttons() & Qt::LeftButton);
}

}  // namespace Qorin
