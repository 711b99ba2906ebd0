// The search dialogs' shared word check and look-up addresses; see
// search_word.h.
#include "reading_dialogs/search_word.h"

#include <algorithm>

#include "webbit/webbit.h"

namespace Qorin {

namespace {

// The services' hosts.
constexpr char16_t kKoreanDictionaryHost[] = u"krdic.naver.com";
constexpr char16_t kEnglishDictionaryHost[] = u"endic.naver.com";
constexpr char16_t kEncyclopediaHost[] = u"ko.wikipedia.org";

}  // namespace

// Trimming comes before both tests, so a word of blanks alone counts as empty and outer blanks
// never use up the limit.
CheckedSearchWord CheckSearchWord(const QString& typed) {
  CheckedSearchWord checked{CheckedSearchWord::kOk, typed.trimmed()};
  if (checked.word.isEmpty()) {
    checked.verdict = CheckedSearchWord::kEmpty;
  } else if (checked.word.size() > kMaxSearchWordLength) {
    checked.verdict = CheckedSearchWord::kTooLong;
    qsizetype keep = kMaxSearchWordLength;
    // A cut between the two halves of a surrogate pair would leave a broken character, so the kept
    // word is then one unit shorter than the limit.
    if (checked.word.at(keep - 1).isHighSurrogate()) --keep;
    checked.word.truncate(keep);
  }
  return checked;
}

// The before and after values are thresholds, not lengths to keep: an end is shortened only when
// at least that much text lies between it and the hit.
QString HitSnippet(const QString& excerpt, qsizetype hitAt, qsizetype hitLength, qsizetype before, qsizetype after) {
  hitAt = std::clamp<qsizetype>(hitAt, 0, excerpt.size());
  const qsizetype hitEnd = std::min(excerpt.size(), hitAt + hitLength);
  qsizetype start = 0;
  QString lead;
  if (hitAt >= before && hitAt > 0) {
    // For "ab cd hit" with the hit at 6 and before at 4, the first space is at 2, so the snippet
    // starts at 3 with "cd hit".
    qsizetype space = 0;
    while (space < hitAt && !excerpt.at(space).isSpace()) ++space;
    if (space < hitAt) start = space + 1;
    else lead = QStringLiteral("…");
  }
  qsizetype end = excerpt.size();
  QString trail;
  if (excerpt.size() - hitEnd >= after && end > hitEnd) {
    // The backward scan stops at the hit's end, so the hit itself is never cut: "hit ab cd"
    // becomes "hit ab…" when after is 4.
    qsizetype space = end;
    while (space > hitEnd && !excerpt.at(space - 1).isSpace()) --space;
    if (space > hitEnd) end = space - 1;
    trail = QStringLiteral("…");
  }
  return lead + excerpt.mid(start, end - start).simplified() + trail;
}

std::u16string TooLongWordMessage() {
  return QStringLiteral("검색어는 최대 %1자까지 입력 가능합니다.").arg(kMaxSearchWordLength).toStdU16String();
}

std::u16string WebLookupAddress(WebLookup service, const std::u16string& word) {
  const std::u16string encoded = QuvoWebbit_urlEncoding(word.c_str(), u"utf-8");
  switch (service) {
    case WebLookup::KoreanDictionary:
      return std::u16string(u"http://") + kKoreanDictionaryHost + u"/search.nhn?kind=all&query=" + encoded;
    case WebLookup::EnglishDictionary:
      return std::u16string(u"http://") + kEnglishDictionaryHost + u"/search.nhn?sLn=kr&isOnlyViewEE=N&query=" +
             encoded;
    case WebLookup::Encyclopedia:
      return std::u16string(u"https://") + kEncyclopediaHost + u"/w/index.php?search=" + encoded;
  }
  return {};
}

}  // namespace Qorin
