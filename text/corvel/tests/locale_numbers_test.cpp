// A book's CSS numbers are read alike under every process locale.  The
// programs run under the user's locale (Qt sets it from the environment at
// start), and a decimal-comma one must not move a single page break.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "layout_test_support.h"

namespace Qorin {
namespace {

// LC_NUMERIC set for one scope, the previous setting put back at its end.
class NumericLocale {
 public:
  explicit NumericLocale(const char* name) : previous_(std::setlocale(LC_NUMERIC, nullptr)) {
    set_ = std::setlocale(LC_NUMERIC, name) != nullptr;
  }
  ~NumericLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
  NumericLocale(const NumericLocale&) = delete;
  NumericLocale& operator=(const NumericLocale&) = delete;

  bool set() const { return set_; }
  bool writesDecimalComma() const { return set_ && std::string_view(std::localeconv()->decimal_point) == ","; }

 private:
  std::string previous_;
  bool set_ = false;
};

// The boxes and page records of the fixture whose every length has a fraction.
std::string decimalLengthsLayout() {
  std::ifstream in(std::filesystem::path(CORVEL_LAYOUT_FIXTURES_DIR) / "decimal_lengths.xhtml", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  LayoutFixture fixture(300, 240);
  fixture.package.addFile(u"index.xhtml", text.str());
  LaidOutDocument laidOut = fixture.layOut(u"index.xhtml");
  return laidOut.layout ? dumpLayout(*laidOut.layout) : std::string();
}

TEST(LocaleNumbers, ABookLaysOutAlikeUnderADecimalCommaLocale) {
  std::string plain;
  {
    NumericLocale c("C.UTF-8");
    ASSERT_TRUE(c.set());
    plain = decimalLengthsLayout();
  }
  ASSERT_FALSE(plain.empty());
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "nl_NL.UTF-8", "ru_RU.UTF-8"}) {
    NumericLocale comma(name);
    if (!comma.writesDecimalComma()) continue;
    EXPECT_EQ(decimalLengthsLayout(), plain) << "under " << name;
    return;
  }
  GTEST_SKIP() << "no decimal-comma locale can be set: scripts/install-deps generates de_DE.UTF-8";
}

}  // namespace
}  // namespace Qorin
