// Formatting into Mem_alloc'd texts: vsnprintf for 8-bit texts (measured
// first, then written), the platform's u16vformat for UTF-16 texts.
#include "cii/fmt.h"

#include <cstdio>
#include <string>

#include "cii/mem.h"
#include "platform/text.h"

char* FmtA_vstring(const char* format, va_list args) {
  va_list measuring;
  va_copy(measuring, args);
  int length = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  if (length < 0) return nullptr;
  auto* text = static_cast<char*>(ALLOC(static_cast<std::size_t>(length) + 1));
  if (text != nullptr) std::vsnprintf(text, static_cast<std::size_t>(length) + 1, format, args);
  return text;
}

char16_t* FmtW_vstring(const char16_t* format, va_list args) {
  std::u16string formatted = lumeno::u16vformat(format, args);
  auto* text = static_cast<char16_t*>(ALLOC((formatted.size() + 1) * sizeof(char16_t)));
  if (text != nullptr) std::char_traits<char16_t>::copy(text, formatted.c_str(), formatted.size() + 1);
  return text;
}
