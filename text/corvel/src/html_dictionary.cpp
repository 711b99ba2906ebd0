// The markup dictionary: named character references, the empty-element
// set and the block-element set, with the resolution of references.
#include "corvel/html_dictionary.h"

#include "corvel/text_values.h"
#include "platform/text.h"

namespace Qorin {
namespace {

// The named references of HTML 4.01 and "&apos;", without the ones this
// engine never recognised.  "&nbsp;" is a plain space so that it breaks and
// collapses like one; 0 stands for a reference that yields nothing.
struct NamedReference {
  // The key is the whole reference, from the ampersand to the semicolon, and its case counts:
  // "&Dagger;" is 0x2021 but "&dagger;" is 0x2020.
  const char16_t* name;
  // One UTF-16 unit, so a character above 0xFFFF cannot be entered here; only numeric references
  // produce surrogate pairs.
  char16_t value;
};
constexpr NamedReference kNamedReferences[] = {
    {u"&quot;", 0x0022},   {u"&amp;", 0x0026},    {u"&apos;", 0x0027},    {u"&lt;", 0x003C},      {u"&gt;", 0x003E},
    {u"&nbsp;", 0x0020},   {u"&iexcl;", 0x00A1},  {u"&cent;", 0x00A2},    {u"&pound;", 0x00A3},   {u"&curren;", 0x00A4},
    {u"&yen;", 0x00A5},    {u"&brvbar;", 0x00A6}, {u"&sect;", 0x00A7},    {u"&uml;", 0x00A8},     {u"&copy;", 0x00A9},
    {u"&ordf;", 0x00AA},   {u"&laquo;", 0x00AB},  {u"&not;", 0x00AC},     {u"&shy;", 0x0000},     {u"&reg;", 0x00AE},
    {u"&macr;", 0x00AF},   {u"&deg;", 0x00B0},    {u"&plusmn;", 0x00B1},  {u"&sup2;", 0x00B2},    {u"&sup3;", 0x00B3},
    {u"&acute;", 0x00B4},  {u"&micro;", 0x00B5},  {u"&para;", 0x00B6},    {u"&middot;", 0x00B7},  {u"&cedil;", 0x00B8},
    {u"&sup1;", 0x00B9},   {u"&ordm;", 0x00BA},   {u"&raquo;", 0x00BB},   {u"&frac14;", 0x00BC},  {u"&frac12;", 0x00BD},
    {u"&frac34;", 0x00BE}, {u"&iquest;", 0x00BF}, {u"&Agrave;", 0x00C0},  {u"&Aacute;", 0x00C1},  {u"&Acirc;", 0x00C2},
    {u"&Atilde;", 0x00C3}, {u"&Auml;", 0x00C4},   {u"&Aring;", 0x00C5},   {u"&AElig;", 0x00C6},   {u"&Ccedil;", 0x00C7},
    {u"&Egrave;", 0x00C8}, {u"&Eacute;", 0x00C9}, {u"&Ecirc;", 0x00CA},   {u"&Euml;", 0x00CB},    {u"&Igrave;", 0x00CC},
    {u"&Iacute;", 0x00CD}, {u"&Icirc;", 0x00CE},  {u"&Iuml;", 0x00CF},    {u"&ETH;", 0x00D0},     {u"&Ntilde;", 0x00D1},
    {u"&Ograve;", 0x00D2}, {u"&Oacute;", 0x00D3}, {u"&Ocirc;", 0x00D4},   {u"&Otilde;", 0x00D5},  {u"&Ouml;", 0x00D6},
    {u"&times;", 0x00D7},  {u"&Oslash;", 0x00D8}, {u"&Ugrave;", 0x00D9},  {u"&Uacute;", 0x00DA},  {u"&Ucirc;", 0x00DB},
    {u"&Uuml;", 0x00DC},   {u"&Yacute;", 0x00DD}, {u"&THORN;", 0x00DE},   {u"&szlig;", 0x00DF},   {u"&agrave;", 0x00E0},
    {u"&aacute;", 0x00E1}, {u"&acirc;", 0x00E2},  {u"&atilde;", 0x00E3},  {u"&auml;", 0x00E4},    {u"&aring;", 0x00E5},
    {u"&aelig;", 0x00E6},  {u"&ccedil;", 0x00E7}, {u"&egrave;", 0x00E8},  {u"&eacute;", 0x00E9},  {u"&ecirc;", 0x00EA},
    {u"&euml;", 0x00EB},   {u"&igrave;", 0x00EC}, {u"&iacute;", 0x00ED},  {u"&icirc;", 0x00EE},   {u"&iuml;", 0x00EF},
    {u"&eth;", 0x00F0},    {u"&ntilde;", 0x00F1}, {u"&ograve;", 0x00F2},  {u"&oacute;", 0x00F3},  {u"&ocirc;", 0x00F4},
    {u"&otilde;", 0x00F5}, {u"&ouml;", 0x00F6},   {u"&divide;", 0x00F7},  {u"&oslash;", 0x00F8},  {u"&ugrave;", 0x00F9},
    {u"&uacute;", 0x00FA}, {u"&ucirc;", 0x00FB},  {u"&uuml;", 0x00FC},    {u"&yacute;", 0x00FD},  {u"&thorn;", 0x00FE},
    {u"&yuml;", 0x00FF},   {u"&OElig;", 0x0152},  {u"&oelig;", 0x0153},   {u"&Scaron;", 0x0160},  {u"&scaron;", 0x0161},
    {u"&Yuml;", 0x0178},   {u"&fnof;", 0x0192},   {u"&circ;", 0x02C6},    {u"&tilde;", 0x02DC},   {u"&Alpha;", 0x0391},
    {u"&Beta;", 0x0392},   {u"&Gamma;", 0x0393},  {u"&Delta;", 0x0394},   {u"&Epsilon;", 0x0395}, {u"&Zeta;", 0x0396},
    {u"&Eta;", 0x0397},    {u"&Theta;", 0x0398},  {u"&Iota;", 0x0399},    {u"&Kappa;", 0x039A},   {u"&Lambda;", 0x039B},
    {u"&Mu;", 0x039C},     {u"&Nu;", 0x039D},     {u"&Xi;", 0x039E},      {u"&Omicron;", 0x039F}, {u"&Pi;", 0x03A0},
    {u"&Rho;", 0x03A1},    {u"&Sigma;", 0x03A3},  {u"&Tau;", 0x03A4},     {u"&Upsilon;", 0x03A5}, {u"&Phi;", 0x03A6},
    {u"&Chi;", 0x03A7},    {u"&Psi;", 0x03A8},    {u"&Omega;", 0x03A9},   {u"&alpha;", 0x03B1},   {u"&beta;", 0x03B2},
    {u"&gamma;", 0x03B3},  {u"&delta;", 0x03B4},  {u"&epsilon;", 0x03B5}, {u"&zeta;", 0x03B6},    {u"&eta;", 0x03B7},
    {u"&theta;", 0x03B8},  {u"&iota;", 0x03B9},   {u"&kappa;", 0x03BA},   {u"&lambda;", 0x03BB},  {u"&mu;", 0x03BC},
    {u"&nu;", 0x03BD},     {u"&xi;", 0x03BE},     {u"&omicron;", 0x03BF}, {u"&pi;", 0x03C0},      {u"&rho;", 0x03C1},
    {u"&sigmaf;", 0x03C2}, {u"&sigma;", 0x03C3},  {u"&tau;", 0x03C4},     {u"&upsilon;", 0x03C5}, {u"&phi;", 0x03C6},
    {u"&chi;", 0x03C7},    {u"&psi;", 0x03C8},    {u"&omega;", 0x03C9},   {u"&ndash;", 0x2013},   {u"&mdash;", 0x2014},
    {u"&lsquo;", 0x2018},  {u"&rsquo;", 0x2019},  {u"&sbquo;", 0x201A},   {u"&ldquo;", 0x201C},   {u"&rdquo;", 0x201D},
    {u"&bdquo;", 0x201E},  {u"&dagger;", 0x2020}, {u"&Dagger;", 0x2021},  {u"&bull;", 0x2022},    {u"&hellip;", 0x2026},
    {u"&permil;", 0x2030}, {u"&prime;", 0x2032},  {u"&Prime;", 0x2033},   {u"&lsaquo;", 0x2039},  {u"&rsaquo;", 0x203A},
    {u"&oline;", 0x203E},  {u"&euro;", 0x20AC},   {u"&trade;", 0x2122},   {u"&larr;", 0x2190},    {u"&uarr;", 0x2191},
    {u"&rarr;", 0x2192},   {u"&darr;", 0x2193},   {u"&harr;", 0x2194},    {u"&crarr;", 0x21B5},   {u"&forall;", 0x0000},
    {u"&part;", 0x2202},   {u"&exist;", 0x2203},  {u"&empty;", 0x2205},   {u"&nabla;", 0x2207},   {u"&isin;", 0x2208},
    {u"&notin;", 0x2209},  {u"&ni;", 0x220B},     {u"&prod;", 0x220F},    {u"&sum;", 0x2211},     {u"&minus;", 0x2212},
    {u"&lowast;", 0x2217}, {u"&radic;", 0x221A},  {u"&prop;", 0x221D},    {u"&infin;", 0x221E},   {u"&ang;", 0x2220},
    {u"&and;", 0x2227},    {u"&or;", 0x2228},     {u"&cap;", 0x2229},     {u"&cup;", 0x222A},     {u"&int;", 0x222B},
    {u"&there4;", 0x2234}, {u"&sim;", 0x223C},    {u"&cong;", 0x2245},    {u"&asymp;", 0x2248},   {u"&ne;", 0x2260},
    {u"&equiv;", 0x2261},  {u"&le;", 0x2264},     {u"&ge;", 0x2265},      {u"&sub;", 0x2282},     {u"&sup;", 0x2283},
    {u"&nsub;", 0x2284},   {u"&sube;", 0x2286},   {u"&supe;", 0x2287},    {u"&oplus;", 0x2295},   {u"&otimes;", 0x2297},
    {u"&perp;", 0x22A5},   {u"&sdot;", 0x22C5},   {u"&lceil;", 0x2308},   {u"&rceil;", 0x2309},   {u"&lfloor;", 0x230A},
    {u"&rfloor;", 0x230B}, {u"&loz;", 0x25CA},    {u"&spades;", 0x2660},  {u"&clubs;", 0x2663},   {u"&hearts;", 0x2665},
    {u"&diams;", 0x2666},
};

// Names are matched exactly, so a name read with its leading "?" or "!" or its trailing slash
// needs an entry in that form, as "br/" has beside "br".
constexpr const char16_t* kEmptyElements[] = {u"?xml",  u"!doctype", u"area",  u"base", u"basefont", u"br",
                                              u"br/",   u"col",      u"frame", u"hr",   u"hr/",      u"img",
                                              u"input", u"link",     u"meta",  u"param"};

// "hr" and "frame" stand in this set and in the empty-element set; the two are asked separately,
// so a name may belong to both.
constexpr const char16_t* kBlockElements[] = {
    u"address", u"blockquote", u"body",     u"center",   u"dd", u"dir", u"div", u"dl",       u"dt", u"fieldset",
    u"form",    u"frame",      u"frameset", u"h1",       u"h2", u"h3",  u"h4",  u"h5",       u"h6", u"hr",
    u"html",    u"li",         u"menu",     u"noframes", u"ol", u"p",   u"pre", u"textarea", u"ul", u"table"};

}  // namespace

// Copies the constant tables into the member containers that the const lookups below search.
CHtmlDictionary::CHtmlDictionary() {
  // A value of 0 is stored as an empty string instead of being left out, so "&shy;" is found and
  // vanishes from the text; without an entry it would stay there as written.
  for (const NamedReference& reference : kNamedReferences)
    references_.emplace(reference.name, reference.value ? std::u16string(1, reference.value) : std::u16string());
  for (const char16_t* name : kEmptyElements) emptyElements_.emplace(name);
  for (const char16_t* name : kBlockElements) blockElements_.emplace(name);
}

// Takes one whole reference, semicolon included, and looks it up among the names before trying it
// as a number. False means it is no known reference, and then the replacement keeps its earlier
// content; true with an empty replacement means the reference yields nothing.
bool CHtmlDictionary::resolveCharacterReference(std::u16string_view reference, std::u16string& replacement) const {
  auto found = references_.find(std::u16string(reference));
  if (found != references_.end()) {
    replacement = found->second;
    return true;
  }
  if (!reference.starts_with(u"&#")) return false;
  // Only a lower-case x marks hexadecimal, so a numeric reference has to be lowered before it
  // comes here. The size is tested first because a bare "&#" has no third unit to read.
  bool hex = reference.size() > 2 && reference[2] == u'x';
  // The semicolon is still at the end: "&#x41;" leaves "41;". For "&#;" the rest is ";" alone,
  // which the digit test below refuses.
  std::u16string_view digits = reference.substr(hex ? 3 : 2);
  auto isDigit = [hex](char16_t c) {
    return (c >= u'0' && c <= u'9') || (hex && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')));
  };
  // A reference without digits, or beyond Unicode, stays as written.
  if (digits.empty() || !isDigit(digits[0])) return false;
  uint32_t value = hex ? leadingHexNumber(digits) : leadingDecimalNumber(digits);
  if (value > 0x10FFFF) return false;
  // Cleared only after the last refusal, so a false answer leaves the caller's string untouched.
  // "&#0;" adds nothing afterwards and resolves to an empty string.
  replacement.clear();
  // Above 0xFFFF the character takes two UTF-16 units. "&#x1f600;" gives 0x1F600, less 0x10000 is
  // 0xF600; its upper bits 0x3D make 0xD83D and its lower ten bits 0x200 make 0xDE00.
  if (value > 0xFFFF) {
    value -= 0x10000;
    replacement += char16_t(0xD800 + (value >> 10));
    replacement += char16_t(0xDC00 + (value & 0x3FF));
  } else if (value != 0) {
    replacement += char16_t(value);
  }
  return true;
}

// Answers the position in the whole text of the semicolon itself, not the one after it, or npos
// when no reference can start at this place. What stands between ampersand and semicolon is not
// checked here; the lookup decides that.
size_t CHtmlDictionary::referenceEnd(std::u16string_view text, size_t at) {
  // No reference is longer than this.
  constexpr size_t kLongestReference = 40;
  if (at >= text.size() || text[at] != u'&') return std::u16string_view::npos;
  // The window counts the ampersand, so the semicolon may be at most 39 units after it. It also
  // bounds the work for a text full of ampersands without semicolons.
  const size_t semicolon = text.substr(at, kLongestReference).find(u';');
  // npos is passed on as it is, since adding the start to it would wrap round to a small,
  // valid-looking position.
  return semicolon == std::u16string_view::npos ? semicolon : at + semicolon;
}

// Goes through the text once, and a replacement is not read again: "&amp;lt;" becomes "&lt;" and
// not "<".
std::u16string CHtmlDictionary::resolveCharacterReferences(std::u16string_view text) const {
  std::u16string resolved;
  // Enough for the whole result: a reference that resolves has at least four units and yields at
  // most two, so the text never grows.
  resolved.reserve(text.size());
  std::u16string reference, replacement;
  for (size_t at = 0; at < text.size(); ++at) {
    const size_t end = referenceEnd(text, at);
    if (end != std::u16string_view::npos) {
      const size_t semicolon = end - at;
      reference = text.substr(at, semicolon + 1);
      // Numeric references are lowered, so "&#X9;" reads as hexadecimal too.
      if (reference.starts_with(u"&#")) reference = lumeno::asciiLowered(reference);
      if (resolveCharacterReference(reference, replacement)) {
        resolved += replacement;
        // Moves onto the semicolon; the loop's own step then passes it. For "&lt;b" this goes from
        // 0 to 3, and reading resumes at 4 with the "b".
        at += semicolon;
        continue;
      }
    }
    // After an unresolved reference only its ampersand is copied and the scan resumes right behind
    // it, so a reference inside the refused stretch is still found: in "&x &lt;" the first try
    // spans all seven units and fails, and the later "&lt;" resolves.
    resolved += text[at];
  }
  return resolved;
}

// The lookup is exact and the entries are lower case, so "BR" is not found; the name must be
// lowered beforehand.
bool CHtmlDictionary::isEmptyElement(std::u16string_view name) const {
  return emptyElements_.contains(std::u16string(name));
}

// Exact and lower case as well; a name outside the table simply answers false.
bool CHtmlDictionary::isBlockElement(std::u16string_view name) const {
  return blockElements_.contains(std::u16string(name));
}

}  // namespace Qorin
