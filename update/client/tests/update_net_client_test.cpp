// The update client against the store simulator's update server: the signed
// manifest over HTTPS, refusals, saved files and their failures, and the
// query texts it sends.
#include "update/update_net_client.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/paths.h"
#include "platform/text.h"
#include "testing/scratch.h"
#include "testing/store_simulator.h"
#include "update/manifest_source.h"
#include "update/testing/update_fixture.h"

namespace lumeno::update {
namespace {

using lumeno::testing::ScratchFolder;
using lumeno::testing::StoreSimulatorOptions;
using lumeno::testing::StoreSimulatorProcess;

// Checks the update client from its pure text functions up to whole transfers. The query and URL
// tests need no server; the others run against a store simulator that the fixture starts for each
// test, with settings that carry its host and the test key. Failures are provoked by wrong
// settings, by faults set in the simulator before the request, or by a small size limit, and the
// tests then look at the result and at what is left in the scratch folder.
TEST(QueryText, KeyOrderEncodingAndDroppedPieces) {
  struct Case {
    std::u16string_view query, built;
  };
  // "x&&y=1" splits into "x", "" and "y=1", of which only the last has a "=". The "%" of "100%"
  // starts no "%XX" and becomes "%25", while "%41" is kept.
  const Case cases[] = {
      {u"b=2&a=1", u"a=1&b=2"},
      {u"q=a b&p=100%", u"p=100%25&q=a%20b"},
      {u"x&&y=1", u"y=1"},
      {u"k=first&k=second", u"k=first"},
      {u"e=%41", u"e=%41"},  // already encoded in the URL's own query
      {u"h=한", u"h=%ED%95%9C"},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(buildQueryText(parseQueryParameters(c.query)), c.built);
}

TEST(UpdateNetClientUrl, AcceptsOnlyAbsoluteHttpUrls) {
  struct Case {
    std::u16string_view url;
    bool valid, secure;
  };
  const Case cases[] = {
      {u"https://up.example/pc/update.xml", true, true}, {u"HTTPS://up.example", true, true},
      {u"http://up.example:8080/x?y=1", true, false},    {u"ftp://up.example/x", false, false},
      {u"up.example/x", false, false},                   {u"https:///x", false, false},
      {u"https://user@evil/x", false, false},            {u"https://h/a b", false, false},
  };
  for (const auto& c : cases) {
    UpdateNetClient client{std::u16string(c.url)};
    EXPECT_EQ(client.isUrlValid(), c.valid) << std::string(c.url.begin(), c.url.end());
    EXPECT_EQ(client.isSecure(), c.secure) << std::string(c.url.begin(), c.url.end());
    // Only refused URLs are connected, as they fail before anything is sent; a valid one would go
    // out to the network.
    if (!c.valid) {
      EXPECT_FALSE(client.connect());
    }
  }
}

// The simulator is built in the fixture's initializer list, so its options have to come ready from
// one expression.
StoreSimulatorOptions secureOptions(bool tls) {
  StoreSimulatorOptions options;
  options.tls = tls;
  return options;
}

class SecureUpdateServer : public ::testing::Test {
 protected:
  explicit SecureUpdateServer(bool tls = true) : simulator(secureOptions(tls)) {
    // The environment belongs to the whole process, so the destructor removes the variable again
    // for the tests that follow.
    setenv("LUMENO_CA_FILE", simulator.certificateFile().c_str(), 1);
    settings = UpdateServerSettings::defaults();
    settings.host = utf8ToUtf16(simulator.host());
    // The simulator's manifest verifies with the test key, not with the built-in default that
    // defaults() filled in.
    settings.publicKey = update::testing::testPublicKey();
  }
  ~SecureUpdateServer() override { unsetenv("LUMENO_CA_FILE"); }

  StoreSimulatorProcess simulator;
  UpdateServerSettings settings;
  ScratchFolder scratch;
};

TEST_F(SecureUpdateServer, FetchesTheSignedManifestAndKeepsItsConnection) {
  auto manifest = fetchManifest(settings);
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->server, u"https://" + settings.host);
  EXPECT_NE(manifest->text.find(u"<parvo>"), std::u16string::npos);
  // Uses the client that fetchManifest() handed back, without a new connect(), to show that it is
  // still usable.
  ASSERT_TRUE(manifest->client->request(u"/pc/files/lumeno/reader-sample.dat"));
  auto target = scratch.path() / "Lumeno";
  ASSERT_TRUE(manifest->client->saveResponseFile(target, nullptr, 1 << 20));
  EXPECT_NE(lumeno::testing::readFile(target).find("Lumeno test update file reader"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "Lumeno.part"));

  // Manifest, signature and file went over one connection.
  auto lines = simulator.logLines();
  ASSERT_EQ(lines.size(), 3u);
  // Compares the log lines from the client port to their end. The same port on the first and the
  // last request shows that no new connection was opened for the file.
  auto port = [](const std::string& line) { return line.substr(line.find("\"client_port\"")); };
  EXPECT_EQ(port(lines[0]), port(lines[2]));
}

TEST_F(SecureUpdateServer, RefusesWhatCannotBeTrusted) {
  struct Case {
    const char* what;
    std::u16string host;
    std::string publicKey;
  };
  UpdateServerSettings other = settings;
  // The http case ends in fetchManifest() before a client is made. The key cases fetch manifest
  // and signature first and fail in the check; for the last two no key can be read at all.
  const Case cases[] = {
      {"plain http", u"http://" + settings.host, settings.publicKey},
      {"another key", settings.host, "MCowBQYDK2VwAyEA1RA2rEWA4Ytyuw0x6CiOXBjI6Wr1cMGH7k4EEvnQHpc="},
      // The test key's private half is in the tree: a default install must not trust it.
      {"the default key", settings.host, UpdateServerSettings::defaults().publicKey},
      {"no key", settings.host, ""},
      {"not a key", settings.host, "bm90IGEga2V5"},
  };
  for (const auto& c : cases) {
    other.host = c.host;
    other.publicKey = c.publicKey;
    EXPECT_FALSE(fetchManifest(other)) << c.what;
  }
  // The unchanged settings still succeed, so the refusals above came from the changed host or key
  // and not from the server.
  EXPECT_TRUE(fetchManifest(settings));
}

TEST_F(SecureUpdateServer, ErrorRepliesAreNotManifests) {
  // Two statuses outside 200 to 299 and a reply without a Content-Type: sendGet() refuses each of
  // them.
  for (const char* fault : {"status_404", "status_500", "no_content_type"}) {
    ASSERT_TRUE(simulator.setFault(fault, "update.manifest", 0, 1));
    EXPECT_FALSE(fetchManifest(settings)) << fault;
  }
  // Here the manifest itself arrives, but without its signature it must not be returned.
  ASSERT_TRUE(simulator.setFault("status_404", "update.signature", 0, 1));
  EXPECT_FALSE(fetchManifest(settings));
}

TEST_F(SecureUpdateServer, CutAndStalledBodiesSaveNothing) {
  setenv("LUMENO_HTTP_STALL_MS", "300", 1);
  auto target = scratch.path() / "Lumeno";
  // Old content under the final name shows that a failed save neither replaces nor removes an
  // existing file.
  lumeno::testing::writeFile(target, "old");
  for (const char* fault : {"cut", "stall"}) {
    ASSERT_TRUE(simulator.setFault(fault, "update.file", 60000, 1));
    UpdateNetClient client(utf8ToUtf16(simulator.url("/pc/files/lumeno/reader-sample.dat")));
    // The fault may already make connect() fail, which is accepted too; the file checks below hold
    // either way.
    if (client.connect()) {
      EXPECT_FALSE(client.saveResponseFile(target, nullptr, 1 << 20)) << fault;
    }
    EXPECT_EQ(lumeno::testing::readFile(target), "old") << fault;
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "Lumeno.part")) << fault;
  }
  unsetenv("LUMENO_HTTP_STALL_MS");
}

// A body longer than the caller allows is refused, whether its length says
// so at once or it comes in chunks without one; nothing is saved.
TEST_F(SecureUpdateServer, ABodyOverTheLimitSavesNothing) {
  auto target = scratch.path() / "Lumeno";
  // The empty name sets no fault: the stated length is over 16 and is refused before a file is
  // opened. A chunked reply has length -1, passes that check and is refused by the bytes that
  // arrive.
  for (const char* fault : {"", "chunked"}) {
    if (*fault) {
      ASSERT_TRUE(simulator.setFault(fault, "update.file", 0, 1));
    }
    UpdateNetClient client(utf8ToUtf16(simulator.url("/pc/files/lumeno/reader-sample.dat")));
    ASSERT_TRUE(client.connect()) << fault;
    EXPECT_FALSE(client.saveResponseFile(target, nullptr, 16)) << fault;
    EXPECT_FALSE(std::filesystem::exists(target)) << fault;
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "Lumeno.part")) << fault;
  }
}

class PlainUpdateServer : public SecureUpdateServer {
 protected:
  PlainUpdateServer() : SecureUpdateServer(false) {}
};

TEST_F(PlainUpdateServer, HttpsToAServerWithoutTlsFails) { EXPECT_FALSE(fetchManifest(settings)); }

}  // namespace
}  // namespace lumeno::update
