// The string classes of Nembo, over interned texts: NEMBOStringA for 8-bit
// texts and NEMBOStringW for UTF-16 texts, the same class over two character
// types.  Included by nembo.h.  Indexes and counts follow the rules of the
// nemboString functions (an index outside the text is ignored as they say).
#pragma once

#include "platform/export.h"

namespace Qorin {

// Qorin::NEMBOStringA: an immutable-content string over one interned text
// (see nembo.h), holding one hold on it.  Copying takes a further hold and
// comparing two strings compares pointers; every change interns the new
// content and moves the hold.  A string is used by one thread at a time.
class LUMENO_EXPORT NEMBOStringA {
 public:
  NEMBOStringA();
  // A null text gives the empty string.
  NEMBOStringA(const char* text);
  // The first `length` characters (which must exist); a null text gives the empty string.
  NEMBOStringA(const char* text, int length);
  NEMBOStringA(const NEMBOStringA& other);
  ~NEMBOStringA();

  NEMBOStringA& operator=(const NEMBOStringA& other);
  // A null text empties the string.
  NEMBOStringA& operator=(const char* text);
  NEMBOStringA& operator=(char c);
  // Appends; a null text changes nothing.
  NEMBOStringA& operator+=(const NEMBOStringA& other);
  NEMBOStringA& operator+=(const char* text);
  NEMBOStringA& operator+=(char c);

  bool operator==(const NEMBOStringA& other) const;
  // A null or empty text equals only the empty string.
  bool operator==(const char* text) const;
  bool operator==(char c) const;
  bool operator!=(const NEMBOStringA& other) const;
  bool operator!=(const char* text) const;
  bool operator!=(char c) const;
  bool operator<(const NEMBOStringA& other) const;
  bool operator<(const char* text) const;

  // -1, 0 or 1, as nemboStringA_Compare / nemboStringA_CompareNoCase.
  int Compare(const char* text);
  int CompareNoCase(const char* text);
  int GetLength();
  bool IsEmpty();
  // The interned text, valid while this string keeps it.
  const char* GetString();
  operator const char*() const;

  int Find(const char* sub, int start);
  int Find(char c, int start);
  int FindOneOf(const char* set);
  int ReverseFind(char c);
  // The following return the new length (the old one when nothing changed).
  int Delete(int index, int count);
  int Insert(int index, const char* sub);
  int Insert(int index, char c);
  void Empty();
  NEMBOStringA& MakeLower();
  NEMBOStringA& MakeUpper();
  // Number of characters removed, or of replacements made.
  int Remove(char c);
  int Replace(const char* oldSub, const char* newSub);
  // Trims white space, one character, or the characters of a set.
  NEMBOStringA& Trim();
  NEMBOStringA& Trim(char c);
  NEMBOStringA& Trim(const char* set);
  NEMBOStringA& TrimLeft();
  NEMBOStringA& TrimLeft(char c);
  NEMBOStringA& TrimLeft(const char* set);
  NEMBOStringA& TrimRight();
  NEMBOStringA& TrimRight(char c);
  NEMBOStringA& TrimRight(const char* set);
  NEMBOStringA Left(int count);
  NEMBOStringA Right(int count);
  // Empty where nemboStringA_Mid gives null.
  NEMBOStringA Mid(int start, int count);
  NEMBOStringA Mid(int start);
  // The next token; the empty string and position -1 at the end.
  NEMBOStringA Tokenize(const char* delimiters, int& position);
  void Format(const char* format, ...);
  // A scratch buffer of `size` + 1 characters with undefined content (the
  // current text is not copied in).  A second call before ReleaseBuffer
  // frees the first buffer.
  char* GetBuffer(int size);
  // The first `length` characters of the buffer (-1: up to its first
  // terminator) become the content, at most the reserved size; the buffer is
  // freed.  Without a buffer nothing happens.
  void ReleaseBuffer(int length);

 private:
  void replace(const char* text, int length);
  void RefIncrease();
  void RefDecrease();

  const char* text;
  int length;
  char* buffer;
  int bufferSize;
};

LUMENO_EXPORT NEMBOStringA operator+(const NEMBOStringA& a, const NEMBOStringA& b);
LUMENO_EXPORT NEMBOStringA operator+(const NEMBOStringA& a, const char* b);
LUMENO_EXPORT NEMBOStringA operator+(const char* a, const NEMBOStringA& b);
LUMENO_EXPORT NEMBOStringA operator+(const NEMBOStringA& a, char b);
LUMENO_EXPORT NEMBOStringA operator+(char a, const NEMBOStringA& b);

// Qorin::NEMBOStringW: an immutable-content string over one interned text
// (see nembo.h), holding one hold on it.  Copying takes a further hold and
// comparing two strings compares pointers; every change interns the new
// content and moves the hold.  A string is used by one thread at a time.
class LUMENO_EXPORT NEMBOStringW {
 public:
  NEMBOStringW();
  // A null text gives the empty string.
  NEMBOStringW(const char16_t* text);
  // The first `length` characters (which must exist); a null text gives the empty string.
  NEMBOStringW(const char16_t* text, int length);
  NEMBOStringW(const NEMBOStringW& other);
  ~NEMBOStringW();

  NEMBOStringW& operator=(const NEMBOStringW& other);
  // A null text empties the string.
  NEMBOStringW& operator=(const char16_t* text);
  NEMBOStringW& operator=(char16_t c);
  // Appends; a null text changes nothing.
  NEMBOStringW& operator+=(const NEMBOStringW& other);
  NEMBOStringW& operator+=(const char16_t* text);
  NEMBOStringW& operator+=(char16_t c);

  bool operator==(const NEMBOStringW& other) const;
  // A null or empty text equals only the empty string.
  bool operator==(const char16_t* text) const;
  bool operator==(char16_t c) const;
  bool operator!=(const NEMBOStringW& other) const;
  bool operator!=(const char16_t* text) const;
  bool operator!=(char16_t c) const;
  bool operator<(const NEMBOStringW& other) const;
  bool operator<(const char16_t* text) const;

  // -1, 0 or 1, as nemboStringW_Compare / nemboStringW_CompareNoCase.
  int Compare(const char16_t* text);
  int CompareNoCase(const char16_t* text);
  int GetLength();
  bool IsEmpty();
  // The interned text, valid while this string keeps it.
  const char16_t* GetString();
  operator const char16_t*() const;

  int Find(const char16_t* sub, int start);
  int Find(char16_t c, int start);
  int FindOneOf(const char16_t* set);
  int ReverseFind(char16_t c);
  // The following return the new length (the old one when nothing changed).
  int Delete(int index, int count);
  int Insert(int index, const char16_t* sub);
  int Insert(int index, char16_t c);
  void Empty();
  NEMBOStringW& MakeLower();
  NEMBOStringW& MakeUpper();
  // Number of characters removed, or of replacements made.
  int Remove(char16_t c);
  int Replace(const char16_t* oldSub, const char16_t* newSub);
  // Trims white space, one character, or the characters of a set.
  NEMBOStringW& Trim();
  NEMBOStringW& Trim(char16_t c);
  NEMBOStringW& Trim(const char16_t* set);
  NEMBOStringW& TrimLeft();
  NEMBOStringW& TrimLeft(char16_t c);
  NEMBOStringW& TrimLeft(const char16_t* set);
  NEMBOStringW& TrimRight();
  NEMBOStringW& TrimRight(char16_t c);
  NEMBOStringW& TrimRight(const char16_t* set);
  NEMBOStringW Left(int count);
  NEMBOStringW Right(int count);
  // Empty where nemboStringW_Mid gives null.
  NEMBOStringW Mid(int start, int count);
  NEMBOStringW Mid(int start);
  // The next token; the empty string and position -1 at the end.
  NEMBOStringW Tokenize(const char16_t* delimiters, int& position);
  void Format(const char16_t* format, ...);
  // A scratch buffer of `size` + 1 characters with undefined content (the
  // current text is not copied in).  A second call before ReleaseBuffer
  // frees the first buffer.
  char16_t* GetBuffer(int size);
  // The first `length` characters of the buffer (-1: up to its first
  // terminator) become the content, at most the reserved size; the buffer is
  // freed.  Without a buffer nothing happens.
  void ReleaseBuffer(int length);

 private:
  void replace(const char16_t* text, int length);
  void RefIncrease();
  void RefDecrease();

  const char16_t* text;
  int length;
  char16_t* buffer;
  int bufferSize;
};

LUMENO_EXPORT NEMBOStringW operator+(const NEMBOStringW& a, const NEMBOStringW& b);
LUMENO_EXPORT NEMBOStringW operator+(const NEMBOStringW& a, const char16_t* b);
LUMENO_EXPORT NEMBOStringW operator+(const char16_t* a, const NEMBOStringW& b);
LUMENO_EXPORT NEMBOStringW operator+(const NEMBOStringW& a, char16_t b);
LUMENO_EXPORT NEMBOStringW operator+(char16_t a, const NEMBOStringW& b);
}  // namespace Qorin
