// The desktop's default handlers through the xdg-mime program, started
// without a shell, so no argument is ever interpreted.
#include "platform/process.h"
#include "platform/text.h"
#include "runenv/url_schemes.h"

namespace lumeno {

XdgMime::XdgMime(std::string program) : program_(std::move(program)) {}

std::optional<std::string> XdgMime::queryDefault(const std::string& mimeType) {
  std::optional<std::string> output = runToolForOutput(program_, {"query", "default", mimeType});
  if (!output) return std::nullopt;
  return std::string(trim(std::string_view(*output)));
}

bool XdgMime::setDefault(const std::string& desktopEntry, const std::string& mimeType) {
  return runToolForOutput(program_, {"default", desktopEntry, mimeType}).has_value();
}

}  // namespace lumeno
