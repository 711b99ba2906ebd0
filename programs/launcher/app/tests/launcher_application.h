// What the launcher's window tests share: one offscreen QApplication, a
// desktop whose messages and link registration are recorded, and a helper
// that acts on the update dialog once it is on screen.
#pragma once

#include <QApplication>
#include <functional>
#include <string>
#include <vector>

#include "launcher/orvik_loader.h"
#include "launcher/update_dlg.h"
#include "runenv/system_info.h"
#include "runenv/url_schemes.h"

namespace lumeno::launcher::testing {

// The application, made on first use with the offscreen platform.
QApplication& launcherApplication();

class RecordingDesktop : public MimeDefaults, public MessageBoxPresenter {
 public:
  std::optional<std::string> queryDefault(const std::string&) override { return std::string(); }
  bool setDefault(const std::string& entry, const std::string& mimeType) override {
    defaultsSet.push_back(entry + " " + mimeType);
    return true;
  }
  void showMessage(std::u16string_view caption, std::u16string_view text) override {
    messages.push_back({std::u16string(caption), std::u16string(text)});
  }

  LauncherDesktop desktop() { return {*this, *this, NoticeViewKind::Link}; }

  std::vector<std::string> defaultsSet;
  std::vector<std::pair<std::u16string, std::u16string>> messages;
};

// Calls `act` once, with the update dialog, as soon as `ready` holds for it
// (checked every 20 ms while the dialog runs).
void whenUpdateDialog(std::function<bool(CUpdateDlg&)> ready, std::function<void(CUpdateDlg&)> act);

}  // namespace lumeno::launcher::testing
