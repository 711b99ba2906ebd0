// Qorin::NEMBOStringA: a string object holding one interned 8-bit text.
// Every change computes the new content with the shared text algorithms,
// interns it, and moves the hold only when the pointer differs.
#include <string>

#include "nembo/nembo.h"
#include "text_algorithms.h"

using Char = char;
using Self = Qorin::NEMBOStringA;
using Atoms = nembo::Atoms<Char>;
using Text = nembo::Text<Char>;

namespace {

// The empty text, held for the library's lifetime so that every empty string
// shares it.
const Char* emptyText() {
  static const Char* const empty = [] {
    const Char* atom = Atoms::intern(Text().c_str(), 0);
    Atoms::retain(atom);
    return atom;
  }();
  return empty;
}

// A text that may be null, as the (pointer, length) that replace() takes.
struct Content {
  const Char* text;
  int length;
};
Content contentOf(const Char* text) { return text ? Content{text, nembo::lengthOf(text)} : Content{emptyText(), 0}; }

}  // namespace

namespace Qorin {

Self::NEMBOStringA() : text(nullptr), length(0), buffer(nullptr), bufferSize(0) { replace(emptyText(), 0); }
Self::NEMBOStringA(const Char* source) : NEMBOStringA() {
  auto [t, n] = contentOf(source);
  replace(t, n);
}
Self::NEMBOStringA(const Char* source, int count) : NEMBOStringA() {
  if (source != nullptr) replace(source, count);
}
Self::NEMBOStringA(const Self& other) : text(other.text), length(other.length), buffer(nullptr), bufferSize(0) {
  RefIncrease();
}
Self::~NEMBOStringA() {
  RefDecrease();
  FREE(buffer);
}

// The content becomes the first `count` characters of `source`, cut at an
// embedded terminator so that length always measures the text.
void Self::replace(const Char* source, int count) {
  nembo::View<Char> wanted(source, count < 0 ? 0 : count);
  wanted = wanted.substr(0, wanted.find(Char(0)));
  const Char* atom = nembo::intern(wanted);
  if (atom == text) return;
  RefDecrease();
  text = atom;
  length = static_cast<int>(wanted.size());
  RefIncrease();
}
void Self::RefIncrease() {
  if (text) Atoms::retain(text);
}
void Self::RefDecrease() {
  if (text) Atoms::release(text);
}

Self& Self::operator=(const Self& other) {
  if (other.text != text) replace(other.text, other.length);
  return *this;
}
Self& Self::operator=(const Char* source) {
  if (source == text) return *this;
  auto [t, n] = contentOf(source);
  replace(t, n);
  return *this;
}
Self& Self::operator=(Char c) {
  replace(&c, 1);
  return *this;
}
Self& Self::operator+=(const Self& other) { return *this += other.text; }
Self& Self::operator+=(const Char* tail) {
  if (tail == nullptr) return *this;
  Text joined = Text(text ? text : emptyText()) + tail;
  replace(joined.c_str(), static_cast<int>(joined.size()));
  return *this;
}
Self& Self::operator+=(Char c) {
  Char one[2] = {c, 0};
  return *this += one;
}

bool Self::operator==(const Self& other) const { return text == other.text; }
bool Self::operator==(const Char* other) const {
  if (other == nullptr || *other == 0) return length == 0;
  return length != 0 && nembo::intern(nembo::View<Char>(other)) == text;
}
bool Self::operator==(Char c) const { return length == 1 && text[0] == c; }
bool Self::operator!=(const Self& other) const { return !(*this == other); }
bool Self::operator!=(const Char* other) const { return !(*this == other); }
bool Self::operator!=(Char c) const { return !(*this == c); }
bool Self::operator<(const Self& other) const { return nembo::compare(text, other.text) < 0; }
bool Self::operator<(const Char* other) const { return nembo::compare(text, contentOf(other).text) < 0; }

int Self::Compare(const Char* other) { return nembo::compare(text, contentOf(other).text); }
int Self::CompareNoCase(const Char* other) { return nembo::compareNoCase(text, contentOf(other).text); }
int Self::GetLength() { return length; }
bool Self::IsEmpty() { return length == 0; }
const Char* Self::GetString() { return text; }
Self::operator const Char*() const { return text; }

int Self::Find(const Char* sub, int start) { return nembo::find(text, sub, start); }
int Self::Find(Char c, int start) { return nembo::findChar(text, c, start); }
int Self::FindOneOf(const Char* set) { return nembo::findOneOf(text, set); }
int Self::ReverseFind(Char c) { return nembo::reverseFind(text, c); }

int Self::Delete(int index, int count) {
  *this = nembo::deleteAt(text, index, count);
  return length;
}
int Self::Insert(int index, const Char* sub) {
  *this = nembo::insert(text, index, sub);
  return length;
}
int Self::Insert(int index, Char c) {
  Char one[2] = {c, 0};
  return Insert(index, one);
}
void Self::Empty() { replace(emptyText(), 0); }
Self& Self::MakeLower() { return *this = nembo::changeCase(text, false); }
Self& Self::MakeUpper() { return *this = nembo::changeCase(text, true); }
int Self::Remove(Char c) {
  int before = length;
  *this = nembo::remove(text, c);
  return before - length;
}
int Self::Replace(const Char* oldSub, const Char* newSub) {
  int count = nembo::countOccurrences(text, oldSub);
  if (count > 0) *this = nembo::replace(text, oldSub, newSub);
  return count;
}

Self& Self::Trim() { return *this = nembo::trimWhiteSpace(text, true, true); }
Self& Self::Trim(Char c) {
  Char one[2] = {c, 0};
  return Trim(one);
}
Self& Self::Trim(const Char* set) { return *this = nembo::trimSet(text, set, true, true); }
Self& Self::TrimLeft() { return *this = nembo::trimWhiteSpace(text, true, false); }
Self& Self::TrimLeft(Char c) {
  Char one[2] = {c, 0};
  return TrimLeft(one);
}
Self& Self::TrimLeft(const Char* set) { return *this = nembo::trimSet(text, set, true, false); }
Self& Self::TrimRight() { return *this = nembo::trimWhiteSpace(text, false, true); }
Self& Self::TrimRight(Char c) {
  Char one[2] = {c, 0};
  return TrimRight(one);
}
Self& Self::TrimRight(const Char* set) { return *this = nembo::trimSet(text, set, false, true); }

Self Self::Left(int count) { return Self(nembo::left(text, count)); }
Self Self::Right(int count) { return Self(nembo::right(text, count)); }
Self Self::Mid(int start, int count) { return Self(nembo::mid(text, start, count)); }
Self Self::Mid(int start) { return Mid(start, length - start); }
Self Self::Tokenize(const Char* delimiters, int& position) {
  return Self(nembo::tokenize(text, delimiters, &position));
}
void Self::Format(const Char* format, ...) {
  va_list args;
  va_start(args, format);
  *this = nembo::format(format, args);
  va_end(args);
}

Char* Self::GetBuffer(int size) {
  FREE(buffer);
  bufferSize = size < 0 ? 0 : size;
  buffer = static_cast<Char*>(ALLOC((static_cast<std::size_t>(bufferSize) + 1) * sizeof(Char)));
  if (buffer == nullptr) bufferSize = 0;
  return buffer;
}
void Self::ReleaseBuffer(int count) {
  if (buffer == nullptr) return;
  if (count == -1) count = static_cast<int>(nembo::View<Char>(buffer, bufferSize).find(Char(0)));
  if (count < 0 || count > bufferSize) count = bufferSize;  // npos, or beyond the reserved size
  buffer[count] = 0;
  replace(buffer, count);
  FREE(buffer);
  buffer = nullptr;
  bufferSize = 0;
}

Self operator+(const Self& a, const Self& b) { return Self(a) += b; }
Self operator+(const Self& a, const Char* b) { return Self(a) += b; }
Self operator+(const Char* a, const Self& b) { return Self(a) += b; }
Self operator+(const Self& a, Char b) { return Self(a) += b; }
Self operator+(Char a, const Self& b) {
  Char one[2] = {a, 0};
  return Self(one) += b;
}

}  // namespace Qorin
