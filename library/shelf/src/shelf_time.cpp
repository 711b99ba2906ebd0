// Local-time texts of stored times.
#include "shelf/shelf_time.h"

#include <cstdio>
#include <ctime>

namespace shelf {

std::u16string formatLocalTime(int64_t seconds) {
  if (seconds <= 0) return {};
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (localtime_r(&time, &local) == nullptr) return {};
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                                   local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  if (length <= 0 || length >= static_cast<int>(sizeof text)) return {};
  return std::u16string(text, text + length);
}

}  // namespace shelf
