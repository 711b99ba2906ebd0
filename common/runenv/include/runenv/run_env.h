// The command line of slash tokens with which the programs give each other
// their orders: "/key", or "/key:value" with the value possibly in double
// quotes, separated by white space.  Keys are case-sensitive; a later
// duplicate wins.  A program reads its own argv element by element: each
// element is one token whole, so a value may hold anything, a double quote
// too (a file's path), without ending early or adding keys.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lumeno {

class CRunEnv {
 public:
  explicit CRunEnv(std::u16string_view commandLine = {});
  // From a program's argv elements (argumentsFromArgv): "/key" or
  // "/key:value", the value whole, without the pair of double quotes that
  // may enclose it; the text is the elements joined (joinCommandLine).  An
  // element of another form is read as command-line text.
  explicit CRunEnv(const std::vector<std::u16string>& arguments);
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
  void ParseText(std::u16string_view text);
  void ParseArgument(std::u16string_view element);

  std::u16string commandLine;
  std::unordered_map<std::u16string, std::u16string> values;
};

}  // namespace lumeno
