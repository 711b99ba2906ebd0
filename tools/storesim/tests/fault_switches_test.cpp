// Fault switches: their start-up form, and every switch as a client sees it
// when set through the control route.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "fault_switches.h"
#include "platform/text.h"
#include "request_log.h"
#include "storesim_client.h"
#include "testing/scratch.h"

namespace lumeno::storesim::tests {
namespace {

// Checks the fault switches from the inside out: first the parser and the FaultSwitches object by
// themselves, then a running simulator that is armed through setFault and watched through the
// client's answers and the request log. Tests on the common simulator() must not leave a switch
// on, so they arm it for one request or clear it afterwards. Those that need start-up options,
// such as a fault set or TLS, start a process of their own.
TEST(FaultSetting, ReadsTheStartUpForm) {
  struct Case {
    const char* text;
    bool valid;
    Fault fault;
    const char* route;
    long value;
    int remaining;
  };
  // The form is the fault, then an optional ":route", "=value" and "*count". So
  // "status_500:shelf.list*2" gives the route "shelf.list", the value 0 and 2 uses, while a text
  // without a count gives -1, no limit. Refused are an unknown name, a negative or non-numeric
  // value, an empty route and a count of zero.
  const Case cases[] = {
      {"chunked", true, Fault::Chunked, "*", 0, -1},
      {"delay:shelf=250", true, Fault::Delay, "shelf", 250, -1},
      {"status_500:shelf.list*2", true, Fault::ServerError, "shelf.list", 0, 2},
      {"stall=100*1", true, Fault::Stall, "*", 100, 1},
      {"no_such_fault", false, Fault::ErrorRow, "", 0, 0},
      {"delay=-5", false, Fault::ErrorRow, "", 0, 0},
      {"delay=ten", false, Fault::ErrorRow, "", 0, 0},
      {"cut:", false, Fault::ErrorRow, "", 0, 0},
      {"cut*0", false, Fault::ErrorRow, "", 0, 0},
  };
  for (const auto& c : cases) {
    const auto setting = parseFaultSetting(c.text);
    ASSERT_EQ(setting.has_value(), c.valid) << c.text;
    // A refused text has no setting to compare; the other columns of its row only fill the struct.
    if (!setting) continue;
    EXPECT_EQ(setting->fault, c.fault) << c.text;
    EXPECT_EQ(setting->route, c.route) << c.text;
    EXPECT_EQ(setting->value, c.value) << c.text;
    EXPECT_EQ(setting->remaining, c.remaining) << c.text;
  }
}

TEST(FaultSwitches, SelectRoutesByNameGroupOrAllAndCountThemselvesOut) {
  FaultSwitches switches;
  switches.set({Fault::Chunked, "shelf"});
  // The third field is the value and the fourth the number of uses, so this delay of 5 goes with a
  // single request.
  switches.set({Fault::Delay, "catalogue.login", 5, 1});
  switches.set({Fault::HtmlPage, "*", 0, 2});
  EXPECT_EQ(switches.take("shelf.list").size(), 2u);       // chunked, html (1 left)
  EXPECT_EQ(switches.take("catalogue.login").size(), 2u);  // delay (gone), html (gone)
  EXPECT_TRUE(switches.take("catalogue.login").empty());
  // The counted switches are used up by now, which leaves the chunked one for the whole "shelf"
  // group.
  EXPECT_EQ(switches.take("shelf.login").size(), 1u);
  // The chunked switch is still on, so this would return it if a group matched by its first
  // letters instead of up to the dot.
  EXPECT_TRUE(switches.take("shelfish.list").empty());
}

TEST(FaultSwitches, AFileSelectorHitsOnlyThatFilesRequestsOfItsRoute) {
  FaultSwitches switches;
  // The part behind "@" names one file, and both the route and that name have to match.
  switches.set({Fault::Cut, "shelf.book_file@10000000501.bpub"});
  EXPECT_TRUE(switches.take("shelf.book_file", "/files/10000000401.kpub").empty());
  // This name ends with the wanted one but has one more digit in front, so comparing only the end
  // of the path would wrongly hit it.
  EXPECT_TRUE(switches.take("shelf.book_file", "/files/110000000501.bpub").empty());
  EXPECT_TRUE(switches.take("shelf.cover", "/files/10000000501.bpub").empty());
  EXPECT_EQ(switches.take("shelf.book_file", "/files/10000000501.bpub").size(), 1u);
  // Asked twice because the switch has no count and must stay on after its first hit.
  EXPECT_EQ(switches.take("shelf.book_file", "/files/10000000501.bpub").size(), 1u);
}

TEST(RequestLog, MasksSecretParameters) {
  struct Case {
    const char* name;
    bool secret;
  };
  // Letter case does not matter, as "PassWord" shows. The name is judged as a whole:
  // "member_coupon_num" contains "member" and "num" and still stays readable in the log.
  const Case cases[] = {{"password", true},  {"PassWord", true},          {"member_num", true}, {"user_num", true},
                        {"order_num", true}, {"api_key", true},           {"booknum", false},   {"book_num", false},
                        {"item", false},     {"member_coupon_num", false}};
  for (const auto& c : cases) EXPECT_EQ(isSecretParameter(c.name), c.secret) << c.name;
}

// One switch, as a client meets it on the next request of one route.
struct SeenFault {
  const char* fault;
  long value;
  bool connected;
  QuvoWebbitResponseType type;
  const char* replyHolds;
  // When set, the test skips the connected and type columns, so their values in such a row have no
  // effect.
  bool onlyNotText = false;  // the client must just not take the reply as text
};

const SeenFault kTextFaults[] = {
    {"error_row", 0, true, QuvoWebbitResponseText, "error_num=\"-1\""},
    {"status_404", 0, false, QuvoWebbitResponseNone, ""},
    {"status_500", 0, false, QuvoWebbitResponseNone, ""},
    {"html_page", 0, true, QuvoWebbitResponseText, "<html>"},
    {"no_content_type", 0, false, QuvoWebbitResponseNone, "", true},
    {"lowercase_content_type", 0, true, QuvoWebbitResponseText, "series_num=\"200000002\""},
    {"chunked", 0, true, QuvoWebbitResponseText, "series_num=\"200000002\""},
    {"delay", 50, true, QuvoWebbitResponseText, "series_num=\"200000002\""},
    {"foreign_preview", 0, true, QuvoWebbitResponseText, "preview_url=\"https://preview.invalid/preview.bpub\""},
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of SeenFault. It
// makes a failure show the fault's name instead of the struct's raw bytes.
void PrintTo(const SeenFault& c, std::ostream* out) { *out << c.fault; }

class TextReplyFault : public ::testing::TestWithParam<SeenFault> {};

// Arms the switch for one use on shelf.series_val, then sends three requests. The first goes to
// another route and must not use it up, the second meets the fault, and the third, equal to the
// second, must get the normal reply again.
TEST_P(TextReplyFault, ReachesTheClientOnceOnItsRouteOnly) {
  const SeenFault& c = GetParam();
  ASSERT_TRUE(simulator().setFault(c.fault, "shelf.series_val", c.value, 1));
  const Answer other = fetch(simulator().url16("/xml/shelvane_series_book_list.asp"), {{u"series_num", u"200000002"}});
  EXPECT_TRUE(other.connected);
  EXPECT_TRUE(lastLogEntry()["faults"].empty());

  const Answer answer = fetch(simulator().url16("/xml/shelvane_series_val.asp"), {{u"book_num", u"100000013"}});
  if (c.onlyNotText) {
    EXPECT_NE(answer.type, QuvoWebbitResponseText);
  } else {
    EXPECT_EQ(answer.connected, c.connected);
    EXPECT_EQ(answer.type, c.type);
  }
  EXPECT_NE(answer.text.find(c.replyHolds), std::string::npos) << answer.text;
  // A chunked reply carries no Content-Length, which the client reports as -1.
  if (std::string(c.fault) == "chunked") {
    EXPECT_EQ(answer.contentLength, -1);
  }
  // Some faults, such as delay and lowercase_content_type, leave the reply's text as it was; for
  // them the log is the proof that the switch acted.
  EXPECT_EQ(lastLogEntry()["faults"], nlohmann::json::array({c.fault}));

  const Answer after = fetch(simulator().url16("/xml/shelvane_series_val.asp"), {{u"book_num", u"100000013"}});
  EXPECT_TRUE(after.connected);
  EXPECT_NE(after.text.find("series_num=\"200000002\""), std::string::npos);
}

// The case name is the fault's name, so each fault can stand in the table once, and with letters,
// digits and underscores only, as GoogleTest demands of test names.
INSTANTIATE_TEST_SUITE_P(Switches, TextReplyFault, ::testing::ValuesIn(kTextFaults),
                         [](const ::testing::TestParamInfo<SeenFault>& info) { return std::string(info.param.fault); });

class BookFileFault : public ::testing::Test {
 protected:
  // The tests below arm their switches without a count, so these would stay on for later tests.
  // TearDown also runs after a failed ASSERT.
  void TearDown() override { simulator().clearFaults(); }
  std::filesystem::path target() const { return folder_.path() / "book.bpub"; }
  // Read from the simulator's own fixture folder, so the download is compared with the very bytes
  // on the server's side.
  std::string expected() const { return testing::readFile(simulator().fixtures() / "books" / "10000000501.bpub"); }
  std::u16string url() const { return simulator().url16("/files/10000000501.bpub"); }
  // GoogleTest builds a new fixture object for each test, so a book saved by one test cannot
  // satisfy or upset the file checks of another.
  testing::ScratchFolder folder_;
};

TEST_F(BookFileFault, ChunkedBodyStillArrivesWhole) {
  ASSERT_TRUE(simulator().setFault("chunked", "shelf.book_file"));
  ASSERT_TRUE(download(url(), target()));
  EXPECT_EQ(testing::readFile(target()), expected());
}

TEST_F(BookFileFault, CutBodyIsNotSaved) {
  ASSERT_TRUE(simulator().setFault("cut", "shelf.book_file"));
  EXPECT_FALSE(download(url(), target()));
  // Failing is not enough: a partial file left under the final name would look like a complete
  // book.
  EXPECT_FALSE(std::filesystem::exists(target()));
}

TEST_F(BookFileFault, StalledBodyRunsIntoTheClientsStallTimeOut) {
  ASSERT_TRUE(simulator().setFault("stall", "shelf.book_file", 600000));
  // The client runs in this process and takes its limit from the environment. 200 ms keeps the
  // test short, and the far larger stall value makes sure that the client is the one to give up.
  // The variable is removed right after the download so that later tests run with the usual limit.
  setenv("LUMENO_HTTP_STALL_MS", "200", 1);
  uint32_t error = 0;
  EXPECT_FALSE(download(url(), target(), &error));
  unsetenv("LUMENO_HTTP_STALL_MS");
  EXPECT_EQ(error, uint32_t(QUVOWEBBIT_ERROR_TIMEOUT));
  EXPECT_FALSE(std::filesystem::exists(target()));
}

TEST_F(BookFileFault, WrongBodyIsAnotherBook) {
  ASSERT_TRUE(simulator().setFault("wrong_body", "shelf"));
  ASSERT_TRUE(download(url(), target()));
  EXPECT_NE(testing::readFile(target()), expected());
  // "PK" opens a ZIP archive, so the wrong body is still a package and only its content differs.
  EXPECT_EQ(testing::readFile(target()).substr(0, 2), "PK");
}

// On a text route the same fault arrives as a normal reply with an error row. Here it must come as
// status 500, or the client would save the XML as a book.
TEST_F(BookFileFault, ErrorRowOnAFileRouteIsAServerError) {
  ASSERT_TRUE(simulator().setFault("error_row", "shelf.book_file"));
  EXPECT_FALSE(download(url(), target()));
  EXPECT_EQ(lastLogEntry()["status"], 500);
}

TEST(ControlRoute, RefusesUnknownSwitchesAndBadValues) {
  EXPECT_FALSE(simulator().setFault("no_such_fault"));
  EXPECT_FALSE(simulator().setFault("delay", "*", -1));
  // The value 0 is allowed; it is the count of 0 that is refused, as with "cut*0" in the start-up
  // form.
  EXPECT_FALSE(simulator().setFault("delay", "*", 0, 0));
  EXPECT_TRUE(simulator().clearFaults());
}

TEST(StartUpSwitch, AppliesFromTheFirstRequest) {
  testing::StoreSimulatorOptions options;
  // The group "catalogue" covers the tab list's route, and the count of 1 makes the first request
  // fail and the second succeed.
  options.faults = {"status_500:catalogue*1"};
  testing::StoreSimulatorProcess started(options);
  EXPECT_FALSE(fetch(utf8ToUtf16(started.url("/xml/fetchery_tab_list.xml"))).connected);
  EXPECT_TRUE(fetch(utf8ToUtf16(started.url("/xml/fetchery_tab_list.xml"))).connected);
}

TEST(Https, ServesBothSchemesOnOnePortWithACertificateMadeAtStart) {
  testing::StoreSimulatorOptions options;
  options.tls = true;
  testing::StoreSimulatorProcess secure(options);
  ASSERT_EQ(secure.address().rfind("https://127.0.0.1:", 0), 0u);
  // The certificate is made by the process just started, so the client has to be pointed at it
  // before its first TLS request.
  setenv("LUMENO_CA_FILE", secure.certificateFile().c_str(), 1);
  const Answer login =
      fetch(secure.url16("/xml/shelvane_login.asp"), {{u"id", u"reader"}, {u"password", u"reader-pass"}}, true);
  const Answer overTls =
      fetch(secure.url16("/download/certificate.asp"), {{u"user_num", u"1000001"}, {u"booknum", u"10000000501A"}});
  // Comes before the ASSERT lines, which leave the test on failure and would otherwise keep the
  // variable set for later tests.
  unsetenv("LUMENO_CA_FILE");
  ASSERT_TRUE(login.connected) << login.errorCode;
  EXPECT_NE(login.text.find("member_num=\"1000001\""), std::string::npos);
  // Read before the plain request below, which would put a newer entry at the end of the log.
  EXPECT_EQ(lastLogEntry(secure)["route"], "shelf.certificate");
  // Addresses in a reply keep the scheme the request came with.
  EXPECT_NE(overTls.text.find("url=\"https://" + secure.host() + "/files/"), std::string::npos) << overTls.text;
  // host() is the same as for the TLS requests, so this reaches the same port with the other
  // scheme.
  const Answer plain = fetch(utf8ToUtf16("http://" + secure.host() + "/download/certificate.asp"),
                             {{u"user_num", u"1000001"}, {u"booknum", u"10000000501A"}});
  ASSERT_TRUE(plain.connected) << plain.errorCode;
  EXPECT_NE(plain.text.find("url=\"http://" + secure.host() + "/files/"), std::string::npos) << plain.text;
  EXPECT_TRUE(secure.setFault("chunked"));
}

TEST(Https, AMissingCertificateFolderEndsWithAMessage) {
  testing::ScratchFolder scratch;
  // The program is expected in "bin" beside the default fixtures folder.
  const auto program = testing::StoreSimulatorProcess::defaultFixtures().parent_path() / "bin" / "storesim";
  const auto output = scratch.path() / "output.txt";
  // The paths are quoted for the shell because they may hold blanks. The output file is named
  // before 2>&1, so the error stream goes into it too.
  const std::string command = "\"" + program.string() + "\" --fixtures \"" +
                              testing::StoreSimulatorProcess::defaultFixtures().string() +
                              "\" --port 0 --tls --cert-dir \"" + (scratch.path() / "missing").string() + "\" > \"" +
                              output.string() + "\" 2>&1";
  const int status = std::system(command.c_str());
  // system returns a wait status, not an exit code; WEXITSTATUS has a meaning only after WIFEXITED
  // holds.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(testing::readFile(output).find("storesim: the certificate folder " + (scratch.path() / "missing").string() +
                                           " does not exist"),
            std::string::npos)
      << testing::readFile(output);
}

}  // namespace
}  // namespace lumeno::storesim::tests
