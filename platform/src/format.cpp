// The wide printf of the Windows programs, with Windows' argument sizes:
// "long" is 32 bits there, so %ld reads a long and keeps its low 32 bits
// (which is also right when the caller passed an int).
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/text.h"

namespace lumeno {
namespace {

// The flags, width and precision of one conversion. A negative precision means none was given,
// which differs from an explicit 0.
struct Directive {
  bool left = false, plus = false, space = false, zero = false, alt = false;
  int width = 0;
  int precision = -1;
};

// Brings body up to the field width and never shortens it. Left alignment wins over zero fill, and
// zero fill applies only where the caller passes numeric.
void pad(std::u16string& out, std::u16string_view body, const Directive& directive, bool numeric) {
  int fill = directive.width - int(body.size());
  if (fill <= 0) {
    out.append(body);
  } else if (directive.left) {
    out.append(body);
    out.append(size_t(fill), u' ');
  } else if (directive.zero && numeric) {
    // Zeros go after a sign or a 0x prefix.
    size_t prefix = 0;
    // The sign and the 0x are stepped over in turn, so -42 in "%06d" becomes "-00042" and not
    // "000-42".
    if (!body.empty() && (body[0] == u'-' || body[0] == u'+' || body[0] == u' ')) prefix = 1;
    if (body.size() >= prefix + 2 && body[prefix] == u'0' && (body[prefix + 1] == u'x' || body[prefix + 1] == u'X'))
      prefix += 2;
    out.append(body.substr(0, prefix));
    out.append(size_t(fill), u'0');
    out.append(body.substr(prefix));
  } else {
    out.append(size_t(fill), u' ');
    out.append(body);
  }
}

// Builds the digits from the last to the first, then puts the sign or base prefix before them. The
// sign arrives separately, so magnitude can hold the full unsigned range.
std::u16string formatInteger(uint64_t magnitude, bool negative, int base, bool upper, const Directive& directive) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::u16string number;
  while (magnitude != 0) {
    number.insert(number.begin(), char16_t(digits[magnitude % base]));
    magnitude /= base;
  }
  // Zero produces no digits in the loop above; the default minimum of 1 turns it into "0", while
  // an explicit precision of 0 leaves it empty.
  int minimumDigits = directive.precision < 0 ? 1 : directive.precision;
  while (int(number.size()) < minimumDigits) number.insert(number.begin(), u'0');
  std::u16string body;
  if (negative)
    body = u"-";
  else if (directive.plus && base == 10)
    body = u"+";
  else if (directive.space && base == 10)
    body = u" ";
  if (directive.alt && base == 16 && !number.empty() && number != u"0") body += upper ? u"0X" : u"0x";
  // The octal prefix is itself a digit, so it is added only when no leading zero is there yet: 8
  // gives "010", and zero with precision 0 gives "0".
  if (directive.alt && base == 8 && (number.empty() || number[0] != u'0')) body += u"0";
  return body + number;
}

}  // namespace

// Walks the format once, reading flags, width, precision, size and conversion in that order and
// taking arguments as it meets them. A null format gives an empty string. The caller's va_list is
// used up afterwards and fit only for va_end.
std::u16string u16vformat(const char16_t* format, va_list args) {
  std::u16string out;
  if (!format) return out;
  for (const char16_t* p = format; *p; ++p) {
    if (*p != u'%') {
      out.push_back(*p);
      continue;
    }
    // start stays on the "%" so that the default case can copy the directive back unchanged.
    const char16_t* start = p++;
    if (*p == u'%') {
      out.push_back(u'%');
      continue;
    }
    Directive directive;
    for (;; ++p) {
      if (*p == u'-')
        directive.left = true;
      else if (*p == u'+')
        directive.plus = true;
      else if (*p == u' ')
        directive.space = true;
      else if (*p == u'0')
        directive.zero = true;
      else if (*p == u'#')
        directive.alt = true;
      else
        break;
    }
    if (*p == u'*') {
      directive.width = va_arg(args, int);
      // A negative width argument means left alignment: -8 acts like "-8" written in the format.
      if (directive.width < 0) directive.left = true, directive.width = -directive.width;
      ++p;
    } else {
      while (*p >= u'0' && *p <= u'9') directive.width = directive.width * 10 + (*p++ - u'0');
    }
    if (*p == u'.') {
      ++p;
      // A "." with no digits after it means precision 0.
      directive.precision = 0;
      if (*p == u'*') {
        // A negative argument is kept, as every later test reads it as no precision.
        directive.precision = va_arg(args, int);
        ++p;
      } else {
        while (*p >= u'0' && *p <= u'9') directive.precision = directive.precision * 10 + (*p++ - u'0');
      }
    }
    enum class Size { Int, Short, Long, LongLong, Narrow } size = Size::Int;
    if (*p == u'h') {
      // Before s or c the "h" means narrow text, before anything else a 16-bit integer.
      size = (p[1] == u's' || p[1] == u'c') ? Size::Narrow : Size::Short;
      ++p;
    } else if (*p == u'l') {
      ++p;
      if (*p == u'l')
        size = Size::LongLong, ++p;
      else
        size = Size::Long;
    } else if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
      size = Size::LongLong;
      p += 3;
    } else if (*p == u'z') {
      size = Size::LongLong;
      ++p;
    }
    char16_t conversion = *p;
    switch (conversion) {
      case u'd':
      case u'i': {
        int64_t value;
        if (size == Size::LongLong)
          value = va_arg(args, long long);
        else if (size == Size::Long)
          value = int32_t(va_arg(args, long));
        else if (size == Size::Short)
          value = int16_t(va_arg(args, int));
        else
          value = va_arg(args, int);
        // Negating in unsigned arithmetic also works for the smallest int64_t, whose positive
        // value does not fit the signed type.
        uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
        // A given precision turns zero fill off: 7 in "%05.3d" becomes two spaces and "007".
        pad(out, formatInteger(magnitude, value < 0, 10, false, directive), directive, directive.precision < 0);
        break;
      }
      case u'u':
      case u'x':
      case u'X':
      case u'o': {
        uint64_t value;
        if (size == Size::LongLong)
          value = va_arg(args, unsigned long long);
        else if (size == Size::Long)
          value = uint32_t(va_arg(args, unsigned long));
        else if (size == Size::Short)
          value = uint16_t(va_arg(args, unsigned));
        else
          value = va_arg(args, unsigned);
        int base = conversion == u'u' ? 10 : conversion == u'o' ? 8 : 16;
        pad(out, formatInteger(value, false, base, conversion == u'X', directive), directive, directive.precision < 0);
        break;
      }
      case u'c':
      case u'C': {
        char16_t unit = char16_t(va_arg(args, int));
        pad(out, std::u16string_view(&unit, 1), directive, false);
        break;
      }
      case u's':
      case u'S': {
        std::u16string text;
        if (size == Size::Narrow || conversion == u'S') {
          const char* narrow = va_arg(args, const char*);
          // Narrow text is taken as UTF-8 and converted before the cut below, so precision counts
          // UTF-16 units, not bytes.
          text = narrow ? utf8ToUtf16(narrow) : u"(null)";
        } else {
          const char16_t* wide = va_arg(args, const char16_t*);
          // The whole string is read before it is cut, so it needs its terminator even when a
          // precision is given.
          text = wide ? std::u16string(wide) : u"(null)";
        }
        if (directive.precision >= 0 && size_t(directive.precision) < text.size()) text.resize(size_t(directive.precision));
        pad(out, text, directive, false);
        break;
      }
      case u'p': {
        // Forces the 0x prefix through a copy of the directive; a null pointer still prints as
        // plain "0".
        Directive pointerDirective = directive;
        pointerDirective.alt = true;
        pad(out, formatInteger(uintptr_t(va_arg(args, void*)), false, 16, false, pointerDirective), directive, true);
        break;
      }
      case u'f':
      case u'F':
      case u'e':
      case u'E':
      case u'g':
      case u'G': {
        double value = va_arg(args, double);
        // Floating-point conversions are handed to the C library: the directive is rebuilt in
        // narrow form and snprintf does the padding too, so pad is not called.
        std::string narrowDirective = "%";
        if (directive.left) narrowDirective += '-';
        if (directive.plus) narrowDirective += '+';
        if (directive.space) narrowDirective += ' ';
        if (directive.zero) narrowDirective += '0';
        if (directive.alt) narrowDirective += '#';
        // A width of 0 is written out as well; it then reads as a zero flag with no width to fill,
        // as in "%0.2f", and changes nothing.
        narrowDirective += std::to_string(directive.width);
        if (directive.precision >= 0) narrowDirective += "." + std::to_string(directive.precision);
        narrowDirective += char(conversion);
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, narrowDirective.c_str(), value);
        out += utf8ToUtf16(buffer);
        break;
      }
      default:
        // An unknown or truncated conversion is copied as written.
        out.append(start, size_t(p - start) + (*p ? 1 : 0));
        // Here p is on the terminator, and the loop's ++p would step past it.
        if (!*p) return out;
        break;
    }
  }
  return out;
}

std::u16string u16format(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string out = u16vformat(format, args);
  va_end(args);
  return out;
}

}  // namespace lumeno
