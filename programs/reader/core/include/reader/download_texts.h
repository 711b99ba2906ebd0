// The texts of the download dialog and the formatting of what it shows
// while a file arrives: sizes, the transfer rate, the time left and the
// caption.  Kept apart from the dialog so the rules are tested without a
// window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Qorin {

// String-table numbers of the download dialog.
enum DownloadText : int32_t {
  kTextFileFrom = 154,         // "%1 from %2"
  kTextConnected = 155,        // "Connected to %1"
  kTextResolving = 156,        // "Resolving name: %1"
  kTextResolved = 157,         // "Resolved name to %1"
  kTextConnecting = 158,       // "Connecting to %1"
  kTextRedirecting = 159,      // "Redirecting to %1"
  kTextFileInformation = 160,  // "Getting file information"
  kTextStartFailed = 162,
  kTextConnectFailed = 163,
  kTextNoResponse = 164,
  kTextBadResponse = 165,
  kTextDownloadFailed = 166,
  kTextCaption = 167,  // "%2 %1% 다운로드됨"
  kTextRetrieving = 168,
  kTextAmountOf = 169,  // "%1 of %2"
  kTextSeconds = 170,
  kTextMinutes = 171,
  kTextMinutesSeconds = 172,
  kTextBytes = 173,
  kTextKilobytes = 174,
  kTextMegabytes = 175,
  kTextTimeLeft = 176,  // "%1 (%2 복사됨)"
  kTextBytesPerSecond = 177,
  kTextKilobytesPerSecond = 178,
  kTextOpenFailed = 180,
  kTextAborting = 181,
};

// The text of a string-table number with %1 and %2 replaced.
std::u16string DownloadString(int32_t id, std::u16string_view first = {}, std::u16string_view second = {});

// A size: bytes up to 1023, kilobytes with one decimal up to 1,048,575,
// megabytes with two decimals above.
std::u16string SizeText(int64_t bytes);
// The rate of `bytes` in `milliseconds`: bytes per second below 1 KB/s,
// kilobytes per second with two decimals below 10, whole above.
std::u16string RateText(int64_t bytes, int64_t milliseconds);
// Seconds left: "N 초" below a minute, "N 분" on whole minutes, else both.
std::u16string TimeLeftText(int64_t seconds);
// The seconds left at the mean rate since the start, truncated.
int64_t SecondsLeft(int64_t elapsedMilliseconds, int64_t amount, int64_t total);
// "<time> (<amount> of <total> 복사됨)".
std::u16string TimeLeftLine(int64_t seconds, int64_t amount, int64_t total);

}  // namespace Qorin
