// The XML parser: a tokenizer over null-terminated UTF-16 text and a
// recursive element reader that tells an XmlEventSink what it reads.
//
// It is deliberately forgiving in the ways the readers of store replies,
// package documents and the update manifest rely on: an element left open is
// closed by an ancestor's end tag or by the end of input, a stray end tag
// after the last element ends the document, and an XML declaration at the
// head of a document holds the rest of the document as its content.  What it
// cannot make sense of is refused.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "xmldom/xml_events.h"

namespace lumeno {

enum class XmlParseError {
  None = 0,
  MissingEndTag = 1,  // tolerated: an element was closed by an ancestor or the end
  MissingTagName = 4,
  MissingEndTagName = 5,
  UnmatchedEndTag = 6,
  UnmatchedClearTag = 7,
  UnexpectedToken = 8,
  UndefinedEntity = 12,
  NestingTooDeep = 13,
  Stopped = 14,  // the caller's stop flag turned true
};

enum class XmlTokenType {
  Text = 0,
  QuotedText = 1,
  TagStart = 2,
  EndTagStart = 3,
  CloseBracket = 4,
  Equals = 5,
  DeclarationStart = 6,
  ShortHandClose = 7,
  ClearSection = 8,
  EndOfInput = 9,
};

namespace {

// Book content and replies are outside input: a bound on nesting keeps the
// recursive reader off the end of the stack.
constexpr int kMaxDepth = 1000;

struct ClearTag {
  const char16_t* open;
  const char16_t* close;
};

constexpr char16_t kCommentOpen[] = u"<!--";
constexpr char16_t kDoctypeOpen[] = u"<!DOCTYPE";
constexpr char16_t kDoctypeSubsetClose[] = u"]>";

// Tried in this order at every "<"; case-sensitive.
constexpr ClearTag kClearTags[] = {
    {u"<![CDATA[", u"]]>"},
    {kDoctypeOpen, u">"},
    {kCommentOpen, u"-->"},
    {u"<PRE>", u"</PRE>"},
};

struct Token {
  XmlTokenType type;
  const char16_t* start;
  size_t length;
  const ClearTag* clearTag = nullptr;
  std::u16string_view text() const { return {start, length}; }
};

constexpr bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

bool startsWith(const char16_t* text, const char16_t* prefix) {
  while (*prefix)
    if (*text++ != *prefix++) return false;
  return true;
}

const char16_t* findText(const char16_t* text, const char16_t* wanted) {
  for (; *text; ++text)
    if (startsWith(text, wanted)) return text;
  return nullptr;
}

size_t lengthOf(const char16_t* text) { return std::char_traits<char16_t>::length(text); }

// The name of an element matches an end tag when the end tag's text starts
// with it (ignoring case) and the name ends there.
bool tagNameDiffers(std::u16string_view name, const char16_t* endTag) {
  for (size_t i = 0; i < name.size(); ++i)
    if (endTag[i] == 0 || asciiToLower(endTag[i]) != asciiToLower(name[i])) return true;
  const char16_t after = endTag[name.size()];
  return !(isBlank(after) || after == u'/' || after == u'<' || after == u'>' || after == u'=');
}

// Decodes "&#...;", "&#x...;" and the five named entities; false on any other
// "&".  References above U+FFFF become surrogate pairs; a reference with no
// digits, to U+0000 or beyond U+10FFFF is refused, because a NUL would cut the
// text short for every reader and the others name no character.
bool decodeEntities(std::u16string_view text, std::u16string& out, bool predefinedOnly) {
  static constexpr std::pair<std::u16string_view, char16_t> kEntities[] = {
      {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''},
  };
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] != u'&') {
      out.push_back(text[i++]);
      continue;
    }
    if (!predefinedOnly && i + 1 < text.size() && text[i + 1] == u'#') {
      size_t j = i + 2;
      const bool hex = j < text.size() && (text[j] == u'x' || text[j] == u'X');
      if (hex) ++j;
      const size_t digitsStart = j;
      uint32_t value = 0;
      for (; j < text.size() && text[j] != u';'; ++j) {
        const char16_t c = text[j];
        if (hex ? !isHexDigit(c) : !(c >= u'0' && c <= u'9')) return false;
        value = value * (hex ? 16 : 10) + uint32_t(hexDigitValue(c));
        if (value > 0x10FFFF) return false;
      }
      if (j >= text.size() || j == digitsStart || value == 0) return false;
      if (value > 0xFFFF) {
        value -= 0x10000;
        out.push_back(char16_t(0xD800 + (value >> 10)));
        out.push_back(char16_t(0xDC00 + (value & 0x3FF)));
      } else {
        out.push_back(char16_t(value));
      }
      i = j + 1;
      continue;
    }
    bool known = false;
    for (const auto& [entity, character] : kEntities) {
      if (startsWithIgnoreCase(text.substr(i), entity)) {
        out.push_back(character);
        i += entity.size();
        known = true;
        break;
      }
    }
    if (known) continue;
    if (!predefinedOnly) return false;
    out.push_back(text[i++]);
  }
  return true;
}

}  // namespace

// One parse: the input, the cursor and the state that travels between the
// recursive calls of parseElement.
class XmlParser {
 public:
  XmlParser(const char16_t* text, const XmlParseOptions& options, XmlEventSink& sink)
      : options_(options), sink_(sink), cursor_(text), pendingStart_(text) {}

  bool run() {
    readElement(OpenElement{}, 0);
    return error_ == XmlParseError::None || error_ == XmlParseError::MissingEndTag;
  }

 private:
  // The element readElement reads.
  struct OpenElement {
    std::optional<std::u16string_view> name;  // none for the top of the document
    bool isDeclaration = false;
  };

  Token nextToken() {
    if (options_.stop && options_.stop->load(std::memory_order_relaxed)) {
      fail(XmlParseError::Stopped);
      return {XmlTokenType::EndOfInput, cursor_, 0};
    }
    while (isBlank(*cursor_)) ++cursor_;
    const char16_t* start = cursor_;
    switch (*start) {
      case 0:
        return {XmlTokenType::EndOfInput, start, 0};
      case u'"':
      case u'\'': {
        const char16_t* end = start + 1;
        while (*end && *end != u'<' && *end != *start) ++end;
        if (*end == *start) {
          cursor_ = end + 1;
          return {XmlTokenType::QuotedText, start, size_t(cursor_ - start)};
        }
        break;  // an unclosed quote starts plain text
      }
      case u'=':
        ++cursor_;
        return {XmlTokenType::Equals, start, 1};
      case u'>':
        ++cursor_;
        return {XmlTokenType::CloseBracket, start, 1};
      case u'/':
        if (start[1] == u'>') {
          cursor_ += 2;
          return {XmlTokenType::ShortHandClose, start, 2};
        }
        break;
      case u'<':
        for (const ClearTag& tag : kClearTags) {
          if (startsWith(start, tag.open)) {
            cursor_ += lengthOf(tag.open);
            return {XmlTokenType::ClearSection, start, size_t(cursor_ - start), &tag};
          }
        }
        if (start[1] == u'/' || start[1] == u'?') {
          cursor_ += 2;
          return {start[1] == u'/' ? XmlTokenType::EndTagStart : XmlTokenType::DeclarationStart, start, 2};
        }
        ++cursor_;
        return {XmlTokenType::TagStart, start, 1};
      default:
        break;
    }
    // Plain text: the first character always belongs to it.
    const char16_t* end = start + 1;
    while (*end && !isBlank(*end) && *end != u'<' && *end != u'>' && *end != u'=' &&
           !(end[0] == u'/' && end[1] == u'>'))
      ++end;
    cursor_ = isBlank(*end) ? end + 1 : end;
    return {XmlTokenType::Text, start, size_t(end - start)};
  }

  // Passes on the text pending before `end`, decoded, and trimmed unless
  // white space is kept.  False on an undefined entity.
  bool addTrimmedText(const char16_t* end) {
    if (!pendingStart_) return true;
    const char16_t* begin = pendingStart_;
    if (!options_.keepWhitespace) {
      while (begin < end && isBlank(*begin)) ++begin;
      if (begin < end)
        while (isBlank(end[-1])) --end;
    }
    if (begin >= end) {
      pendingStart_ = nullptr;
      return true;
    }
    decoded_.clear();
    if (!decodeEntities({begin, size_t(end - begin)}, decoded_, options_.predefinedEntitiesOnly)) {
      error_ = XmlParseError::UndefinedEntity;
      return false;
    }
    pendingStart_ = nullptr;
    sink_.textRead(decoded_);
    return true;
  }

  // Reads a raw section whose open tag the tokenizer has just passed.
  bool parseClearSection(const ClearTag& tag) {
    const char16_t* content = cursor_;
    const char16_t* close = tag.close;
    if (tag.open == kDoctypeOpen) {
      // An internal subset ("<!DOCTYPE x [ <!ENTITY ...> ]>") ends at "]>".
      const char16_t* first = content;
      while (*first && *first != u'>' && *first != u'<') ++first;
      if (*first == u'<') close = kDoctypeSubsetClose;
    }
    const char16_t* end = findText(content, close);
    if (!end) {
      error_ = XmlParseError::UnmatchedClearTag;
      return false;
    }
    cursor_ = end + lengthOf(close);
    if (end > content) sink_.clearSectionRead({content, size_t(end - content)}, tag.open, close);
    return true;
  }

  // Reads the element whose name has just been read, and tells the sink of
  // it from its start to its end.
  bool parseElement(std::u16string_view name, bool isDeclaration, int depth) {
    sink_.elementStarted(name, isDeclaration);
    const bool closed = readElement({name, isDeclaration}, depth);
    sink_.elementEnded();
    return closed;
  }

  void addAttribute(std::u16string&& name, std::optional<std::u16string>&& value) {
    XmlAttribute attribute{std::move(name), std::move(value)};
    sink_.attributeRead(attribute);
  }

  // Reads one element's start tag (none for the top) and content.  True
  // when the element was closed by an end tag, "/>" or "?>"; false at the
  // end of input or on error.
  bool readElement(const OpenElement& element, int depth) {
    bool inContent = !element.name;
    int attributeState = 0;
    std::u16string pendingName;

    for (Token token = nextToken(); token.type != XmlTokenType::EndOfInput; token = nextToken()) {
      if (inContent) {
        switch (token.type) {
          case XmlTokenType::TagStart:
          case XmlTokenType::DeclarationStart: {
            if (!addTrimmedText(token.start)) return false;
            const Token name = nextToken();
            if (name.type != XmlTokenType::Text) return fail(XmlParseError::MissingTagName);
            if (depth >= kMaxDepth) {
              if (options_.deep == XmlDeepElements::Refuse) return fail(XmlParseError::NestingTooDeep);
              if (!skipElement(token.type == XmlTokenType::DeclarationStart)) return false;
              pendingStart_ = cursor_;
              break;
            }
            if (!parseElement(name.text(), token.type == XmlTokenType::DeclarationStart, depth + 1)) return false;
            if (!pendingEndTag_) break;
            if (!element.name) return fail(XmlParseError::UnmatchedEndTag);
            if (!tagNameDiffers(*element.name, pendingEndTag_)) pendingEndTag_ = nullptr;
            return true;
          }
          case XmlTokenType::EndTagStart: {
            if (!addTrimmedText(token.start)) return false;
            const Token name = nextToken();
            if (name.type != XmlTokenType::Text || nextToken().type != XmlTokenType::CloseBracket)
              return fail(XmlParseError::MissingEndTagName);
            pendingStart_ = cursor_;
            if (!element.name || tagNameDiffers(*element.name, name.start)) {
              error_ = XmlParseError::MissingEndTag;
              pendingEndTag_ = name.start;
            }
            return true;
          }
          case XmlTokenType::ClearSection:
            if (!addTrimmedText(token.start)) return false;
            if (!parseClearSection(*token.clearTag)) return false;
            pendingStart_ = cursor_;
            break;
          default:
            break;  // part of a text, taken from the pending start at the next tag
        }
        continue;
      }

      switch (attributeState) {
        case 0:
          if (token.type == XmlTokenType::Text) {
            pendingName = token.text();
            attributeState = 1;
          } else if (token.type == XmlTokenType::CloseBracket) {
            pendingStart_ = cursor_;
            inContent = true;
          } else if (token.type == XmlTokenType::ShortHandClose) {
            pendingStart_ = cursor_;
            return true;
          } else {
            return fail(XmlParseError::UnexpectedToken);
          }
          break;
        case 1:
          if (token.type == XmlTokenType::Text) {
            addAttribute(std::move(pendingName), std::nullopt);
            pendingName = token.text();
          } else if (token.type == XmlTokenType::Equals) {
            attributeState = 2;
          } else if (token.type == XmlTokenType::CloseBracket || token.type == XmlTokenType::ShortHandClose) {
            bool closes = token.type == XmlTokenType::ShortHandClose;
            pendingStart_ = cursor_;
            if (element.isDeclaration && !pendingName.empty() && pendingName.back() == u'?') {
              pendingName.pop_back();
              // "?>" closes a nested declaration; one at the top of the
              // document stays open and holds the rest of it.
              if (depth >= 2) closes = true;
            }
            if (!pendingName.empty()) addAttribute(std::move(pendingName), std::nullopt);
            if (closes) return true;
            inContent = true;
          } else {
            return fail(XmlParseError::UnexpectedToken);
          }
          break;
        default: {
          if (token.type != XmlTokenType::Text && token.type != XmlTokenType::QuotedText)
            return fail(XmlParseError::UnexpectedToken);
          std::u16string_view raw = token.text();
          if (element.isDeclaration && raw.ends_with(u'?')) raw.remove_suffix(1);
          if (token.type == XmlTokenType::QuotedText) raw = raw.substr(1, raw.size() - 2);
          std::u16string value;
          if (!decodeEntities(raw, value, options_.predefinedEntitiesOnly)) return fail(XmlParseError::UndefinedEntity);
          addAttribute(std::move(pendingName), std::move(value));
          attributeState = 0;
          break;
        }
      }
    }

    if (!element.isDeclaration && depth > 0) error_ = XmlParseError::MissingEndTag;
    addTrimmedText(cursor_);
    return false;
  }

  // Reads past an element whose name has just been read, with everything
  // inside it, keeping nothing and without recursion, so input nested any
  // deeper costs no stack.  Elements inside are counted by their start and
  // end tags.  True when the element ended; false at a malformed raw
  // section (end of input leaves the element open, as the reader would).
  bool skipElement(bool declaration) {
    int32_t open = 0;  // elements entered and not yet ended, the skipped one included
    bool inStartTag = true, endsWithQuestionMark = false;
    for (Token token = nextToken(); token.type != XmlTokenType::EndOfInput; token = nextToken()) {
      if (inStartTag) {
        if (token.type == XmlTokenType::ShortHandClose ||
            (token.type == XmlTokenType::CloseBracket && declaration && endsWithQuestionMark)) {
          inStartTag = false;
          if (open == 0) return true;
        } else if (token.type == XmlTokenType::CloseBracket) {
          inStartTag = false;
          ++open;
        } else {
          endsWithQuestionMark = token.type == XmlTokenType::Text && token.text().ends_with(u'?');
        }
        continue;
      }
      switch (token.type) {
        case XmlTokenType::TagStart:
        case XmlTokenType::DeclarationStart:
          declaration = token.type == XmlTokenType::DeclarationStart;
          inStartTag = true;
          endsWithQuestionMark = false;
          nextToken();  // the name
          break;
        case XmlTokenType::EndTagStart:
          nextToken();  // the name
          if (nextToken().type != XmlTokenType::CloseBracket) return fail(XmlParseError::MissingEndTagName);
          if (--open == 0) return true;
          break;
        case XmlTokenType::ClearSection: {
          const char16_t* end = findText(cursor_, token.clearTag->close);
          if (!end) return fail(XmlParseError::UnmatchedClearTag);
          cursor_ = end + lengthOf(token.clearTag->close);
          break;
        }
        default:
          break;  // text
      }
    }
    return true;
  }

  bool fail(XmlParseError error) {
    error_ = error;
    return false;
  }

  const XmlParseOptions options_;
  XmlEventSink& sink_;
  const char16_t* cursor_;
  const char16_t* pendingStart_;  // start of text not yet passed on; null when none
  std::u16string decoded_;        // the text being passed on, its capacity kept between texts
  XmlParseError error_ = XmlParseError::None;
  const char16_t* pendingEndTag_ = nullptr;  // an unmatched end tag travelling up to its element
};

bool readXmlEvents(const char16_t* text, const XmlParseOptions& options, XmlEventSink& sink) {
  return text && XmlParser(text, options, sink).run();
}

}  // namespace lumeno
