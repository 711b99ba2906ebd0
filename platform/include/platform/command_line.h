// Command-line text <-> argv.  Programs start each other without a shell:
// the command-line text the original programs passed is split into argv,
// and a receiving program rebuilds the same text from its argv.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumeno {

// Splits at white space outside double quotes.  Quotes are kept literally, so
// `/file:"a b.epub"` stays one element with its quotes.
std::vector<std::u16string> splitCommandLine(std::u16string_view text);

// Joins with single spaces.  An element holding white space and no double
// quote is written `/key:"value"` (or `"element"` when it is no /key: token),
// which splitCommandLine reads back as one element.
std::u16string joinCommandLine(const std::vector<std::u16string>& arguments);

// This process's arguments, argv[1..], each as the one element it is.
std::vector<std::u16string> argumentsFromArgv(int argc, const char* const* argv);

// The command-line text of this process, rebuilt from argv[1..].
std::u16string commandLineFromArgv(int argc, const char* const* argv);

// True when a value may be written into a command line: it holds no double quote.
bool isCommandLineValue(std::u16string_view value);

}  // namespace lumeno
