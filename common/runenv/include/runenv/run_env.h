// The command line of slash tokens with which the programs give each other
// their orders: "/key", or "/key:value" with the value possibly in double
// quotes, separated by white space.  Keys are case-sensitive; a later
// duplicate wins.  Programs rebuild the text from argv with
// commandLineFromArgv (platform/command_line.h) and parse it here.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace lumeno {

class CRunEnv {
 public:
  explicit CRunEnv(std::u16string_view commandLine = {});
  virtual ~CRunEnv();

  // Replaces the raw text and parses it into the existing map: keys of an
  // earlier line stay until a later line gives them again.  A caller that
  // wants only the new line's keys uses a fresh CRunEnv.
  void SetCommandLine(std::u16string_view commandLine);
  const std::u16string& GetCommandLine() const { return commandLine; }
  void Parse();

  // True and the value when the key is present (its value may be empty);
  // false, leaving `value` untouched, when it is absent.
  bool GetValue(std::u16string_view key, std::u16string& value) const;

 private:
  void ParseCommandLine();

  std::u16string commandLine;
  std::unordered_map<std::u16string, std::u16string> values;
};

}  // namespace lumeno
