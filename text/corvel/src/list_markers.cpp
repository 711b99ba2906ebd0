// List marker texts: bullets, decimal, roman and alphabetic numbers, and the
// Greek, Armenian, Georgian, Japanese, Chinese and Korean numberings as CSS
// counter styles define them.
#include "list_markers.h"

#include <algorithm>
#include <span>

#include "corvel/text_values.h"
#include "platform/text.h"

namespace Qorin {
namespace {

constexpr int32_t kDisc = 0, kCircle = 1, kSquare = 2, kDecimal = 3, kDecimalLeadingZero = 4, kLowerRoman = 5,
                  kUpperRoman = 6, kLowerGreek = 7, kLowerLatin = 8, kUpperLatin = 9, kArmenian = 10, kGeorgian = 11,
                  kLowerAlpha = 12, kUpperAlpha = 13, kHiragana = 14, kKatakana = 15, kHiraganaIroha = 16,
                  kKatakanaIroha = 17, kCjkIdeographic = 18, kCjkDecimal = 19, kHangul = 20, kHangulConsonant = 21;

// Bijective numbering over a list of letters: a, b, ..., z, aa, ab, ...
std::u16string alphabeticOver(int32_t number, std::u16string_view letters) {
  const int32_t count = int32_t(letters.size());
  std::u16string text;
  while (number > 0) {
    --number;
    text += letters[size_t(number % count)];
    number /= count;
  }
  return std::u16string(text.rbegin(), text.rend());
}

struct Alphabet {
  int32_t code;
  std::u16string_view letters;
  std::u16string_view suffix;
};

// The alphabetic counter styles of CSS beyond the Latin ones (the classical
// Greek letters without final sigma; the Japanese styles with their
// ideographic comma).
constexpr Alphabet kAlphabets[] = {
    {kLowerGreek, u"αβγδεζηθικλμνξοπρστυφχψω", u"."},
    {kHiragana, u"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわゐゑをん",
     u"、"},
    {kKatakana, u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヰヱヲン",
     u"、"},
    {kHiraganaIroha, u"いろはにほへとちりぬるをわかよたれそつねならむうゐのおくやまけふこえてあさきゆめみしゑひもせす",
     u"、"},
    {kKatakanaIroha, u"イロハニホヘトチリヌルヲワカヨタレソツネナラムウヰノオクヤマケフコエテアサキユメミシヱヒモセス",
     u"、"},
    {kHangul, u"가나다라마바사아자차카타파하", u"."},
    {kHangulConsonant, u"ㄱㄴㄷㄹㅁㅂㅅㅇㅈㅊㅋㅌㅍㅎ", u"."},
};

constexpr std::u16string_view kCjkDigits = u"〇一二三四五六七八九";

std::u16string cjkDecimal(int32_t number) {
  std::u16string text;
  for (char16_t digit : std::to_string(number)) text += digit == u'-' ? u'-' : kCjkDigits[size_t(digit - u'0')];
  return text;
}

// Chinese informal numbering up to 9999: 十, 十一, 二十, 一百零一, 一千零一十;
// empty beyond that range.
std::u16string cjkIdeographic(int32_t number) {
  if (number == 0) return u"零";
  if (number < 0 || number > 9999) return {};
  static constexpr std::u16string_view kDigits = u"零一二三四五六七八九";
  static constexpr std::u16string_view kUnits = u"千百十";
  const int32_t digits[4] = {number / 1000, number / 100 % 10, number / 10 % 10, number % 10};
  std::u16string text;
  bool zeroPending = false;
  for (size_t i = 0; i < 4; ++i) {
    if (digits[i] == 0) {
      zeroPending = !text.empty();
      continue;
    }
    if (zeroPending) text += kDigits[0];
    zeroPending = false;
    // The one of the tens is left out when it leads: 十一, not 一十一.
    if (!(i == 2 && digits[i] == 1 && text.empty())) text += kDigits[size_t(digits[i])];
    if (i < kUnits.size()) text += kUnits[i];
  }
  return text;
}

struct AdditiveSymbol {
  int32_t weight;
  char16_t symbol;
};

// Largest weights first; empty when the number is out of the system's range.
std::u16string additiveNumeral(int32_t number, int32_t largest, std::span<const AdditiveSymbol> symbols) {
  if (number < 1 || number > largest) return {};
  std::u16string text;
  for (const AdditiveSymbol& entry : symbols) {
    while (number >= entry.weight) {
      text += entry.symbol;
      number -= entry.weight;
    }
  }
  return text;
}

constexpr AdditiveSymbol kArmenianSymbols[] = {
    {9000, u'Ք'}, {8000, u'Փ'}, {7000, u'Ւ'}, {6000, u'Ց'}, {5000, u'Ր'}, {4000, u'Տ'}, {3000, u'Վ'}, {2000, u'Ս'},
    {1000, u'Ռ'}, {900, u'Ջ'},  {800, u'Պ'},  {700, u'Չ'},  {600, u'Ո'},  {500, u'Շ'},  {400, u'Ն'},  {300, u'Յ'},
    {200, u'Մ'},  {100, u'Ճ'},  {90, u'Ղ'},   {80, u'Ձ'},   {70, u'Հ'},   {60, u'Կ'},   {50, u'Ծ'},   {40, u'Խ'},
    {30, u'Լ'},   {20, u'Ի'},   {10, u'Ժ'},   {9, u'Թ'},    {8, u'Ը'},    {7, u'Է'},    {6, u'Զ'},    {5, u'Ե'},
    {4, u'Դ'},    {3, u'Գ'},    {2, u'Բ'},    {1, u'Ա'}};

constexpr AdditiveSymbol kGeorgianSymbols[] = {
    {10000, u'ჵ'}, {9000, u'ჰ'}, {8000, u'ჯ'}, {7000, u'ჴ'}, {6000, u'ხ'}, {5000, u'ჭ'}, {4000, u'წ'}, {3000, u'ძ'},
    {2000, u'ც'},  {1000, u'ჩ'}, {900, u'შ'},  {800, u'ყ'},  {700, u'ღ'},  {600, u'ქ'},  {500, u'ფ'},  {400, u'ჳ'},
    {300, u'ტ'},   {200, u'ს'},  {100, u'რ'},  {90, u'ჟ'},   {80, u'პ'},   {70, u'ო'},   {60, u'ჲ'},   {50, u'ნ'},
    {40, u'მ'},    {30, u'ლ'},   {20, u'კ'},   {10, u'ი'},   {9, u'თ'},    {8, u'ჱ'},    {7, u'ზ'},    {6, u'ვ'},
    {5, u'ე'},     {4, u'დ'},    {3, u'გ'},    {2, u'ბ'},    {1, u'ა'}};

std::u16string decimal(int32_t number) { return lumeno::u16format(u"%d", number); }

// A numbering with nothing for this number (0, or beyond its range) falls
// back to decimal, as counter styles do.
std::u16string orDecimal(std::u16string numeral, int32_t number) { return numeral.empty() ? decimal(number) : numeral; }

}  // namespace

std::u16string counterText(int32_t code, int32_t counter, int32_t parentCounter) {
  switch (code) {
    case kDisc:
      return u"\u2022";
    case kCircle:
      return u"\u25E6";
    case kSquare:
      return u"\u25AA";
    case kDecimal:
      return decimal(counter);
    case kDecimalLeadingZero: {
      int32_t digits = std::max<int32_t>(2, int32_t(std::to_string(std::max(parentCounter, 0)).size()));
      std::u16string number = decimal(counter);
      if (int32_t(number.size()) < digits) number.insert(0, size_t(digits) - number.size(), u'0');
      return number;
    }
    // Roman numerals stop at 3999, as their counter style does: a book's
    // list starting at two billion would otherwise spell two million Ms.
    case kLowerRoman:
      return orDecimal(counter <= 3999 ? lumeno::asciiLowered(romanNumeral(counter)) : u"", counter);
    case kUpperRoman:
      return orDecimal(counter <= 3999 ? romanNumeral(counter) : u"", counter);
    case kLowerLatin:
    case kLowerAlpha:
      return orDecimal(lumeno::asciiLowered(alphabeticNumeral(counter)), counter);
    case kUpperLatin:
    case kUpperAlpha:
      return orDecimal(alphabeticNumeral(counter), counter);
    case kArmenian:
      return orDecimal(additiveNumeral(counter, 9999, kArmenianSymbols), counter);
    case kGeorgian:
      return orDecimal(additiveNumeral(counter, 19999, kGeorgianSymbols), counter);
    case kCjkIdeographic: {
      std::u16string numeral = cjkIdeographic(counter);
      return numeral.empty() ? cjkDecimal(counter) : numeral;
    }
    case kCjkDecimal:
      return cjkDecimal(counter);
    default:
      for (const Alphabet& alphabet : kAlphabets)
        if (alphabet.code == code) return orDecimal(alphabeticOver(counter, alphabet.letters), counter);
      return u"";
  }
}

std::u16string listMarkerText(int32_t code, int32_t counter, int32_t parentCounter) {
  std::u16string text = counterText(code, counter, parentCounter);
  if (text.empty() || code == kDisc || code == kCircle || code == kSquare) return text;
  if (code == kCjkIdeographic || code == kCjkDecimal) return text + u"、";
  for (const Alphabet& alphabet : kAlphabets)
    if (alphabet.code == code) return text + std::u16string(alphabet.suffix);
  return text + u".";
}

}  // namespace Qorin
