// Command-line splitting and rebuilding; see command_line.h.
#include "platform/command_line.h"

#include "platform/text.h"

namespace lumeno {

// Splits a command line at spaces outside quotes and joins arguments back into one. Quotes stay in
// the pieces: `a "b c"` gives `a` and `"b c"`, so joining can pass a quoted piece through
// unchanged. An unclosed quote runs to the end of the line.
std::vector<std::u16string> splitCommandLine(std::u16string_view text) {
  std::vector<std::u16string> out;
  std::u16string current;
  bool inQuotes = false, inToken = false;
  for (char16_t c : text) {
    if (c == u'"') inQuotes = !inQuotes;
    if (!inQuotes && isAsciiSpace(c)) {
      if (inToken) out.push_back(std::move(current));
      current.clear();
      inToken = false;
      continue;
    }
    current.push_back(c);
    inToken = true;
  }
  if (inToken) out.push_back(std::move(current));
  return out;
}

std::u16string joinCommandLine(const std::vector<std::u16string>& arguments) {
  std::u16string out;
  for (const auto& argument : arguments) {
    if (!out.empty()) out.push_back(u' ');
    bool hasSpace = false;
    for (char16_t c : argument) hasSpace |= isAsciiSpace(c);
    // An argument that already holds a quote is taken as quoted; a second pair would turn its
    // quoting inside out.
    if (!hasSpace || argument.find(u'"') != std::u16string::npos) {
      out += argument;
      continue;
    }
    size_t colon = argument.find(u':');
    // With the colon before the first space, only the value is quoted: `/open:a b` becomes
    // `/open:"a b"`.
    if (argument.starts_with(u'/') && colon != std::u16string::npos && argument.find_first_of(u" \t\r\n\v\f") > colon) {
      out += argument.substr(0, colon + 1) + u'"' + argument.substr(colon + 1) + u'"';
    } else {
      out += u'"' + argument + u'"';
    }
  }
  return out;
}

std::vector<std::u16string> argumentsFromArgv(int argc, const char* const* argv) {
  std::vector<std::u16string> arguments;
  // Starts at 1 to leave out the program's own name.
  for (int i = 1; i < argc; ++i) arguments.push_back(utf8ToUtf16(argv[i]));
  return arguments;
}

std::u16string commandLineFromArgv(int argc, const char* const* argv) {
  return joinCommandLine(argumentsFromArgv(argc, argv));
}

// A quote inside a value would flip splitCommandLine's quote state and shift where the pieces end.
bool isCommandLineValue(std::u16string_view value) { return value.find(u'"') == std::u16string_view::npos; }

}  // namespace lumeno
