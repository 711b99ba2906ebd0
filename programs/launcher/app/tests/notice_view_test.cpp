// The notice page's address and confinement rules, and its link form.
#include <gtest/gtest.h>

#include <QLabel>

#include "launcher/notice_view.h"
#include "launcher_application.h"

namespace lumeno::launcher {
namespace {

// Checks how the notice page's address is chosen, which addresses count as the update server's,
// and how the link form renders one. The table cases and the navigation test work on plain URL
// values and need no application, while the link test builds a real widget. In the table, a notice
// address that is empty or fails the scheme, host or port match gives way to a fixed page on the
// given host.
struct AddressCase {
  const char* name;
  const char* noticeUrl;
  const char* host;
  const char* shown;
};

class NoticeAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(NoticeAddress, OnlyHttpsPagesOfTheUpdateServer) {
  const AddressCase& c = GetParam();
  EXPECT_EQ(noticePageAddress(QString::fromUtf8(c.noticeUrl), QString::fromUtf8(c.host)).toString(),
            QString::fromUtf8(c.shown));
}

// The user-info case depends on URL parsing: the text before the @ is a user name, so the host is
// evil.example and the fixed page is expected. In the upper-case row the page is kept, but its
// host comes out in lower case because QUrl normalises it.
INSTANTIATE_TEST_SUITE_P(Launcher, NoticeAddress,
                         ::testing::Values(AddressCase{"ManifestPage", "https://up.example/pc/news.htm", "up.example",
                                                       "https://up.example/pc/news.htm"},
                                           AddressCase{"NoneGivesTheFixedPage", "", "up.example",
                                                       "https://up.example/pc/lumeno/notice.htm"},
                                           AddressCase{"PlainHttpIsReplaced", "http://up.example/pc/news.htm",
                                                       "up.example", "https://up.example/pc/lumeno/notice.htm"},
                                           AddressCase{"OtherHostIsReplaced", "https://evil.example/x", "up.example",
                                                       "https://up.example/pc/lumeno/notice.htm"},
                                           AddressCase{"HostInUserInfoIsReplaced", "https://up.example@evil.example/x",
                                                       "up.example", "https://up.example/pc/lumeno/notice.htm"},
                                           AddressCase{"PortMustMatch", "https://127.0.0.1:9/x", "127.0.0.1:8443",
                                                       "https://127.0.0.1:8443/pc/lumeno/notice.htm"},
                                           AddressCase{"PortedHost", "https://127.0.0.1:8443/pc/n.htm",
                                                       "127.0.0.1:8443", "https://127.0.0.1:8443/pc/n.htm"},
                                           AddressCase{"HostCaseIgnored", "https://UP.example/n.htm", "up.example",
                                                       "https://up.example/n.htm"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NoticeView, ConfinesNavigationToTheUpdateServer) {
  const QString host = QStringLiteral("up.example");
  EXPECT_TRUE(isUpdateServerPage(QUrl(QStringLiteral("https://up.example/a/b.htm?x=1")), host));
  // 443 is the default port of https, so naming it must equal a host given without a port.
  EXPECT_TRUE(isUpdateServerPage(QUrl(QStringLiteral("https://up.example:443/a")), host));
  EXPECT_FALSE(isUpdateServerPage(QUrl(QStringLiteral("http://up.example/a")), host));
  // The expected host is only a prefix here, so the whole host has to be compared.
  EXPECT_FALSE(isUpdateServerPage(QUrl(QStringLiteral("https://up.example.evil.example/a")), host));
  EXPECT_FALSE(isUpdateServerPage(QUrl(QStringLiteral("https://up.example:8443/a")), host));
  EXPECT_FALSE(isUpdateServerPage(QUrl(QStringLiteral("file:///etc/passwd")), host));
  EXPECT_FALSE(isUpdateServerPage(QUrl(QStringLiteral("javascript:alert(1)")), host));
}

TEST(NoticeView, LinkFormShowsTheAddress) {
  // Qt widgets need a QApplication to exist before they are constructed.
  testing::launcherApplication();
  NoticeView view(NoticeViewKind::Link, QStringLiteral("up.example"));
  view.resize(300, 100);
  view.showPage(QUrl(QStringLiteral("https://up.example/pc/lumeno/notice.htm?a=<b>")));
  EXPECT_EQ(view.shownKind(), NoticeViewKind::Link);
  auto* link = view.findChild<QLabel*>();
  ASSERT_NE(link, nullptr);
  // The label's text is markup, so the angle brackets of the query must arrive percent-encoded,
  // <b> becoming %3Cb%3E. Left raw, they would be read as a bold tag.
  EXPECT_TRUE(link->text().contains(QStringLiteral("href=\"https://up.example/pc/lumeno/notice.htm?a=%3Cb%3E\"")));
  EXPECT_FALSE(link->text().contains(QStringLiteral("<b>")));
}

}  // namespace
}  // namespace lumeno::launcher
