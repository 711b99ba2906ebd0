// The download dialog's texts and display formatting (download_texts.h).
#include "reader/download_texts.h"

#include <cstdio>

#include "platform/text.h"

namespace Qorin {
namespace {

// Builds the display texts of a download. An id picks a template, DownloadString fills its %1 and
// %2 marks, and the size, rate and time helpers choose a unit and precision before handing it
// their numbers. TimeLeftLine nests these calls, so finished texts become arguments of a further
// template. Nothing is kept between calls, and an id without a case gives an empty text rather
// than an error.
std::u16string_view rawText(int32_t id) {
  switch (id) {
    case kTextFileFrom: return u"%1 from %2";
    case kTextConnected: return u"Connected to %1";
    case kTextResolving: return u"Resolving name: %1";
    case kTextResolved: return u"Resolved name to %1";
    case kTextConnecting: return u"Connecting to %1";
    case kTextRedirecting: return u"Redirecting to %1";
    case kTextFileInformation: return u"Getting file information";
    case kTextStartFailed: return u"An error occurred while attempting to download the file, Error:%1";
    case kTextConnectFailed: return u"An error occurred connecting to the server, Error:%1";
    case kTextNoResponse: return u"Failed to receive a valid response from the server";
    case kTextBadResponse: return u"Failed to receive a valid HTTP response from the server";
    case kTextDownloadFailed: return u"An error occurred while downloading the file, Error:%1";
    case kTextCaption: return u"%2 %1% 다운로드됨";
    case kTextRetrieving: return u"Retrieving the file";
    case kTextAmountOf: return u"%1 of %2";
    case kTextSeconds: return u"%1 초";
    case kTextMinutes: return u"%1 분";
    case kTextMinutesSeconds: return u"%1 분 %2 초";
    case kTextBytes: return u"%1 바이트";
    case kTextKilobytes: return u"%1 KB";
    case kTextMegabytes: return u"%1 MB";
    case kTextTimeLeft: return u"%1 (%2 복사됨)";
    case kTextBytesPerSecond: return u"%1 바이트/초";
    case kTextKilobytesPerSecond: return u"%1 KB/초";
    case kTextOpenFailed: return u"An error occured while opening the file to be downloaded, Error:%1";
    case kTextAborting: return u"Aborting transfer";
    default: return u"";
  }
}

// Rounds to the given number of decimals, so 1.5 with two decimals gives "1.50". snprintf stops at
// the buffer's size, and an int64_t count of at most 19 digits with its decimals fits.
std::u16string fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return lumeno::utf8ToUtf16(buffer);
}

}  // namespace

// Goes over the template once and never rescans an argument, so a file name that contains "%1"
// comes out unchanged. With "45" and "a.pdf" the caption "%2 %1% 다운로드됨" becomes "a.pdf 45% 다운로드됨":
// the percent sign after %1 is followed by a space and is copied as it stands.
std::u16string DownloadString(int32_t id, std::u16string_view first, std::u16string_view second) {
  std::u16string_view text = rawText(id);
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'%' && i + 1 < text.size() && (text[i + 1] == u'1' || text[i + 1] == u'2')) {
      out.append(text[i + 1] == u'1' ? first : second);
      // Steps over the digit too, which would otherwise be copied after the argument.
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// The exact count picks the unit before any rounding: 1023 stays in bytes, 1536 gives "1.5 KB" and
// 1572864 gives "1.50 MB".
std::u16string SizeText(int64_t bytes) {
  if (bytes < 1024) return DownloadString(kTextBytes, lumeno::u16format(u"%d", int32_t(bytes)));
  if (bytes < 1048576) return DownloadString(kTextKilobytes, fixed(double(bytes) / 1024, 1));
  return DownloadString(kTextMegabytes, fixed(double(bytes) / 1048576, 2));
}

// Bytes per millisecond serve as kilobytes per second: 5000 bytes in 2000 ms give 2.5, shown as
// "2.50 KB/초". From 10 upwards the decimals are dropped. With no time elapsed the rate is 0, which
// avoids a division by zero.
std::u16string RateText(int64_t bytes, int64_t milliseconds) {
  double kilobytesPerSecond = milliseconds > 0 ? double(bytes) / double(milliseconds) : 0.0;
  if (kilobytesPerSecond < 1) return DownloadString(kTextBytesPerSecond, fixed(kilobytesPerSecond * 1024, 0));
  return DownloadString(kTextKilobytesPerSecond, fixed(kilobytesPerSecond, kilobytesPerSecond < 10 ? 2 : 0));
}

// Whole minutes leave the seconds out: 120 gives "2 분", while 125 gives "2 분 5 초".
std::u16string TimeLeftText(int64_t seconds) {
  if (seconds < 60) return DownloadString(kTextSeconds, lumeno::u16format(u"%d", int32_t(seconds)));
  std::u16string minutes = lumeno::u16format(u"%d", int32_t(seconds / 60));
  if (seconds % 60 == 0) return DownloadString(kTextMinutes, minutes);
  return DownloadString(kTextMinutesSeconds, minutes, lumeno::u16format(u"%d", int32_t(seconds % 60)));
}

// Assumes the rest arrives at the average pace so far: 500 of 1500 bytes in 2000 ms is 4 ms a
// byte, so the other 1000 take 4 seconds. Fractions of a second are cut off.
int64_t SecondsLeft(int64_t elapsedMilliseconds, int64_t amount, int64_t total) {
  // Guards the division below, and also answers 0 for an unknown total given as -1.
  if (amount <= 0 || total < amount) return 0;
  return int64_t(double(elapsedMilliseconds) / double(amount) * double(total - amount) / 1000.0);
}

// For 125 seconds, 1536 and 1572864 bytes this gives "2 분 5 초 (1.5 KB of 1.50 MB 복사됨)".
std::u16string TimeLeftLine(int64_t seconds, int64_t amount, int64_t total) {
  return DownloadString(kTextTimeLeft, TimeLeftText(seconds),
                        DownloadString(kTextAmountOf, SizeText(amount), SizeText(total)));
}

}  // namespace Qorin
