// Starting other programs and opening documents: the stand-ins for
// ShellExecuteW with the verb "open".  Nothing goes through a shell: a
// command-line text is split into argv at white space outside double quotes
// (the quotes stay in the element), and the program gets that argv.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumeno {

// Starts `program` with the arguments split from `commandLine`.  A bare file
// name ("VantiroShelf") is the program of that name in the program folder; an
// absolute path is used as given; any other text is refused.  The program
// runs in `workingFolder` when one is given, else in this process's working
// folder.  True when the program was started (where the original answered
// "a result above 32"); the started program is never waited for.
bool startProgram(std::u16string_view program, std::u16string_view commandLine,
                  const std::optional<std::filesystem::path>& workingFolder = std::nullopt);
// The same with the arguments given as the elements they are to be.
bool startProgram(std::u16string_view program, const std::vector<std::u16string>& arguments,
                  const std::optional<std::filesystem::path>& workingFolder = std::nullopt);

// Opens a URL or a document with the desktop's chosen application
// (xdg-open).  True when xdg-open was started; an empty target, or one that
// xdg-open would read as an option (a leading "-"), is refused.
bool openWithDesktop(std::u16string_view target);

// Runs a desktop tool found on PATH (xdg-mime, for example) with the given
// arguments and waits for it: its standard output when it exits with status
// 0; nothing when it cannot be started or fails.  Its error output is dropped.
std::optional<std::string> runToolForOutput(const std::string& tool, const std::vector<std::string>& arguments);

}  // namespace lumeno
