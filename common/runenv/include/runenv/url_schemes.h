// Registration of the link handler for the store's "vantiroshelf:" and
// "vantiroshelfs:" links: a desktop entry in the user's applications folder
// and the desktop's default-handler setting, reached through MimeDefaults so
// that tests (and desktops without xdg-utils) need not run xdg-mime.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumeno {

// The desktop's table of default handlers per MIME type.
class MimeDefaults {
 public:
  virtual ~MimeDefaults() = default;
  // The desktop entry (file name) handling mimeType by default: empty when
  // none is set, nothing when the table cannot be asked.
  virtual std::optional<std::string> queryDefault(const std::string& mimeType) = 0;
  virtual bool setDefault(const std::string& desktopEntry, const std::string& mimeType) = 0;
};

// MimeDefaults through the xdg-mime program (found on PATH unless a path is
// given), started without a shell.
class XdgMime final : public MimeDefaults {
 public:
  explicit XdgMime(std::string program = "xdg-mime");
  std::optional<std::string> queryDefault(const std::string& mimeType) override;
  bool setDefault(const std::string& desktopEntry, const std::string& mimeType) override;

 private:
  std::string program_;
};

// The desktop entry's file name, and its text for a handler program in
// `programFolder`; nothing when the folder's name cannot be written into an
// Exec line (it holds a control character).
inline constexpr std::string_view kLinkHandlerDesktopEntry = "VantiroShelfProtocolHandler.desktop";
std::optional<std::string> linkHandlerDesktopEntryText(std::u16string_view programFolder);

}  // namespace lumeno
