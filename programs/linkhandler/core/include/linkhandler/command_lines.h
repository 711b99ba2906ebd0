// The command lines the link handler hands to the running shelf or to the
// launcher.  Values are written unquoted: callers pass only values that
// isCommandLineSafe accepts, so each stays one argument.
#pragma once

#include <string>
#include <string_view>

namespace lumeno {

// "/vantiroshelf " + arguments: the token makes the launcher choose the
// shelf when the shelf is not running.
std::u16string shelfCommandLine(std::u16string_view arguments);

// The shelf's arguments for a member or order link: "/url:http" + the link
// without its scheme word "vantiroshelf", so vantiroshelf://h/p becomes
// /url:http://h/p and vantiroshelfs://h/p /url:https://h/p.
std::u16string storePageArguments(std::u16string_view link);

// "/open:U /iurl:U" for an image book (U longer than 4 characters, ending in
// ".bbi" in any case), else "/open:U /burl:U".
std::u16string buildOpenCommandLine(std::u16string_view address);

}  // namespace lumeno
