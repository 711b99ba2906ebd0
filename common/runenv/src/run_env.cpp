// The command-line grammar: a four-state reader of slash tokens.  There is no
// escape character, so a quoted value in a text cannot hold a double quote;
// writers of texts refuse such values (platform/command_line.h
// isCommandLineValue).  An argv element needs no escape: it is one token.
#include "runenv/run_env.h"

#include "platform/command_line.h"
#include "platform/text.h"

namespace lumeno {
namespace {

// Exactly these end a token; a vertical tab does not.
constexpr bool isDelimiter(char16_t c) { return c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

}  // namespace

CRunEnv::CRunEnv(std::u16string_view text) : commandLine(text) {
  if (!commandLine.empty()) Parse();
}

CRunEnv::CRunEnv(const std::vector<std::u16string>& arguments) : commandLine(joinCommandLine(arguments)) {
  for (const std::u16string& element : arguments) ParseArgument(element);
}

CRunEnv::~CRunEnv() = default;

void CRunEnv::SetCommandLine(std::u16string_view text) {
  commandLine = text;
  if (!commandLine.empty()) Parse();
}

void CRunEnv::Parse() { ParseCommandLine(); }

bool CRunEnv::GetValue(std::u16string_view key, std::u16string& value) const {
  auto found = values.find(std::u16string(key));
  if (found == values.end()) return false;
  value = found->second;
  return true;
}

void CRunEnv::ParseArgument(std::u16string_view element) {
  const size_t colon = element.find(u':');
  // An empty element has no key to take.
  const std::u16string_view key =
      element.starts_with(u'/') ? element.substr(1, colon == std::u16string_view::npos ? colon : colon - 1)
                                : std::u16string_view();
  if (key.empty() || key.find_first_of(u"\t\n\f\r \"/") != std::u16string_view::npos) {
    ParseText(element);
    return;
  }
  std::u16string_view value = colon == std::u16string_view::npos ? std::u16string_view() : element.substr(colon + 1);
  if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"') value = value.substr(1, value.size() - 2);
  values.insert_or_assign(std::u16string(key), std::u16string(value));
}

void CRunEnv::ParseCommandLine() { ParseText(commandLine); }

void CRunEnv::ParseText(std::u16string_view text) {
  enum class State { BetweenTokens, InKey, InValue, InQuotedValue };
  State state = State::BetweenTokens;
  std::u16string key, value;
  // Trimming uses the ASCII white-space set (vertical tab included), so a
  // vertical tab inside a token stays and one at either end goes.
  const auto store = [&] {
    values.insert_or_assign(std::u16string(trim(key)), std::u16string(trim(value)));
    key.clear();
    value.clear();
    state = State::BetweenTokens;
  };

  for (char16_t c : text) {
    switch (state) {
      case State::BetweenTokens:
        if (c == u'/') state = State::InKey;
        break;
      case State::InKey:
        if (isDelimiter(c))
          store();
        else if (c == u':')
          state = State::InValue;
        else
          key.push_back(c);
        break;
      case State::InValue:
        if (isDelimiter(c))
          store();
        else if (c == u'"')
          state = State::InQuotedValue;
        else
          value.push_back(c);
        break;
      case State::InQuotedValue:
        if (c == u'"')
          store();
        else
          value.push_back(c);
        break;
    }
  }
  if (!trim(key).empty()) store();
}

}  // namespace lumeno
