// Reading notes kept at the store, and the update server: manifest,
// signature and files.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <regex>

#include "platform/text.h"
#include "storesim_client.h"
#include "testing/scratch.h"
#include "testing/store_simulator.h"
#include "update/testing/update_fixture.h"

namespace lumeno::storesim::tests {
namespace {

// Exercises the note routes and the update server of a running simulator as a client would. Each
// note request starts from kBookFile, which names one book file of one member, and with lays the
// fields of the single case over it. The note tests change the store they talk to: the listing
// test, which needs note 5003, stands before the one that deletes it, so keep that order. The
// update tests fetch the manifest, its signature and its files, and start separate servers where
// the fixture itself has to differ.
const Params kBookFile = {
    {u"member_num", u"1000001"}, {u"book_num", u"100000005"}, {u"split_num", u"01"}, {u"file_type", u"A"}};

// params is a copy, so the shared base stays as it is. A key in both takes the value of more:
// {member_num, 42} replaces 1000001, while a new key is added.
Params with(Params params, const Params& more) {
  for (const auto& [key, value] : more) params[key] = value;
  return params;
}

// The tests call this again after a write, to see what the store now holds and not just what the
// write's reply claims.
std::string listNotes(const Params& extra = {}) {
  return fetch(simulator().url16("/xml/member_book_file_list.asp"), with(kBookFile, extra)).text;
}

TEST(Notes, ListsEveryNoteOrOnlyThePosition) {
  const std::string all = listNotes();
  EXPECT_NE(all.find("num=\"5001\""), std::string::npos);
  EXPECT_NE(all.find("num=\"5003\""), std::string::npos);
  EXPECT_NE(all.find("memo=\"메모 내용\""), std::string::npos);
  // A scrapFlag of 0 asks for the reading position alone, so note 5002 must drop out of the list.
  const std::string position = listNotes({{u"scrapFlag", u"0"}});
  EXPECT_NE(position.find("scrapFlag=\"0\""), std::string::npos);
  EXPECT_EQ(position.find("num=\"5002\""), std::string::npos);
  EXPECT_EQ(lastLogEntry()["route"], "notes.list");
  // The log has to show that the parameter was sent without giving away its value.
  EXPECT_EQ(lastLogEntry()["params"]["member_num"], "***");
}

TEST(Notes, UploadAddsANoteAndReplacesThePositionInPlace) {
  const Answer added = fetch(simulator().url16("/xml/member_book_file_input.asp"),
                             with(kBookFile, {{u"scrapFlag", u"2"},
                                              {u"scrap_title", u"새 밑줄 & 표시"},
                                              {u"start_index", u"7"},
                                              {u"end_index", u"9"},
                                              {u"pen_color", u"1"},
                                              {u"file_name", u"OEBPS/chapter1.xhtml"},
                                              {u"OS_info", u"WINNT6.1"},
                                              {u"device_name", u"WINNT6.1"}}));
  ASSERT_TRUE(added.connected);
  // The match points into added.text, so that string must stay alive and unchanged as long as
  // number is used.
  const std::smatch number = [&] {
    std::smatch match;
    // The blank before num matters: without it the pattern could stop at error_num="0" and take 0
    // for the note's number.
    std::regex_search(added.text, match, std::regex(" num=\"([0-9]+)\""));
    return match;
  }();
  ASSERT_FALSE(number.empty()) << added.text;
  EXPECT_NE(added.text.find("error_num=\"0\""), std::string::npos);
  EXPECT_NE(listNotes().find("num=\"" + number[1].str() + "\" scrapFlag=\"2\""), std::string::npos);
  // The title was sent with a bare "&"; in the XML reply it has to come back escaped.
  EXPECT_NE(listNotes().find("scrap_title=\"새 밑줄 &amp; 표시\""), std::string::npos);

  const Answer moved = fetch(simulator().url16("/xml/member_book_file_input.asp"),
                             with(kBookFile, {{u"scrapFlag", u"0"}, {u"start_index", u"999"}, {u"ratio", u"80.0"}}));
  // The reply repeats the position's old number 5001, which shows that the entry was overwritten
  // and no second one made.
  EXPECT_NE(moved.text.find("num=\"5001\""), std::string::npos) << moved.text;
  const std::string position = listNotes({{u"scrapFlag", u"0"}});
  EXPECT_NE(position.find("start_index=\"999\""), std::string::npos);
  // 120 was the start index before the upload; finding it here would mean that the old position is
  // still listed.
  EXPECT_EQ(position.find("start_index=\"120\""), std::string::npos);
}

TEST(Notes, DeleteRemovesTheNamedNoteOnly) {
  // No note number is sent. The flag, the file name and the start and end index together pick out
  // note 5003.
  const Answer deleted = fetch(simulator().url16("/xml/member_book_file_delete.asp"),
                               with(kBookFile, {{u"scrapFlag", u"3"},
                                                {u"file_name", u"OEBPS/chapter2.xhtml"},
                                                {u"start_index", u"50"},
                                                {u"end_index", u"58"}}));
  EXPECT_NE(deleted.text.find("error_num=\"0\""), std::string::npos);
  const std::string all = listNotes();
  EXPECT_EQ(all.find("num=\"5003\""), std::string::npos);
  EXPECT_NE(all.find("num=\"5002\""), std::string::npos);
  // The listing was requested after the delete, so it is the newest log entry.
  EXPECT_EQ(lastLogEntry()["route"], "notes.list");
}

TEST(Notes, RefuseAnUnknownMemberOrMissingKeys) {
  EXPECT_NE(listNotes({{u"member_num", u"42"}}).find("error_num=\"-101\""), std::string::npos);
  // A key that is sent with an empty value is refused like a missing one, with a code different
  // from the unknown member's.
  EXPECT_NE(listNotes({{u"book_num", u""}}).find("error_num=\"-102\""), std::string::npos);
  const Answer badFlag =
      fetch(simulator().url16("/xml/member_book_file_input.asp"), with(kBookFile, {{u"scrapFlag", u"7"}}));
  EXPECT_NE(badFlag.text.find("error_num=\"-103\""), std::string::npos);
}

bool verifies(const std::filesystem::path& publicKey, std::string_view message, std::string_view signature) {
  std::FILE* file = std::fopen(publicKey.c_str(), "r");
  if (!file) return false;
  // Gives null when the file holds no readable public key. The check below tests key first and so
  // fails without using it, and freeing a null key is allowed.
  EVP_PKEY* key = PEM_read_PUBKEY(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  // No digest is named and the message goes in as one piece, as OpenSSL requires for keys like
  // Ed25519, which do their own hashing.
  const bool good =
      key && EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key) == 1 &&
      EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
  EVP_MD_CTX_free(context);
  EVP_PKEY_free(key);
  return good;
}

std::string md5Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  std::string hex;
  // Two hex digits and the terminating zero that snprintf writes.
  char pair[3];
  for (unsigned int index = 0; index < length; ++index) {
    // The padding keeps a leading zero, 10 becoming "0a", so the 16 bytes of an MD5 always give
    // the 32 digits the manifest pattern expects.
    std::snprintf(pair, sizeof pair, "%02x", digest[index]);
    hex += pair;
  }
  return hex;
}

TEST(UpdateServer, ServesASignedManifestThatNamesItsOwnAddress) {
  const Answer manifest = fetch(simulator().url16("/pc/update.xml"));
  ASSERT_TRUE(manifest.connected);
  EXPECT_EQ(manifest.type, QuvoWebbitResponseText);
  // The fixture's text holds this placeholder where the server's address belongs, and the port
  // differs between runs, so it must be filled in when the manifest is served.
  EXPECT_EQ(manifest.text.find("{server}"), std::string::npos);
  EXPECT_NE(manifest.text.find("base_url=\"" + simulator().url("/pc/files/lumeno") + "\""), std::string::npos);
  EXPECT_NE(manifest.text.find("<product name=\"lumeno\">"), std::string::npos);

  testing::ScratchFolder folder;
  ASSERT_TRUE(download(simulator().url16("/pc/update.xml.sig"), folder.path() / "update.xml.sig"));
  const std::string signature = testing::readFile(folder.path() / "update.xml.sig");
  EXPECT_EQ(signature.size(), 64u);
  // LUMENO_SOURCE_DIR has to be set for this test, since a path cannot be built from a null
  // pointer.
  const auto publicKey = std::filesystem::path(std::getenv("LUMENO_SOURCE_DIR")) /
                         "tools/storesim/fixtures/test-only-update-key/public.pem";
  // Checked against the text as received, with the address already filled in, so the signature has
  // to cover the finished manifest and not the fixture's raw file.
  EXPECT_TRUE(verifies(publicKey, manifest.text, signature));
  // One added blank must break the signature. Together with the check above, this shows that
  // verifies really depends on the message.
  EXPECT_FALSE(verifies(publicKey, manifest.text + " ", signature));
  EXPECT_EQ(lastLogEntry()["route"], "update.signature");
}

TEST(UpdateServer, ServesEveryFileTheManifestNamesWithItsSizeAndDigest) {
  const std::string manifest = fetch(simulator().url16("/pc/update.xml")).text;
  // The dot does not match a line break in this regex syntax, so each files element has to stand
  // on one line to be found.
  const std::regex files("<files [^>]*base_url=\"([^\"]+)\"[^>]*>(.*?)</files>");
  // Expects uri before size, and md5 directly behind size with one blank between them.
  const std::regex file("uri=\"([^\"]+)\"[^>]* size=\"([0-9]+)\" md5=\"([0-9a-f]{32})\"");
  testing::ScratchFolder folder;
  int count = 0;
  for (std::sregex_iterator set(manifest.begin(), manifest.end(), files), end; set != end; ++set) {
    const std::string base = (*set)[1], inner = (*set)[2];
    for (std::sregex_iterator entry(inner.begin(), inner.end(), file); entry != end; ++entry) {
      // The running count names the targets 0, 1, 2 and so on, so files of the same name in
      // different groups do not overwrite each other.
      const auto target = folder.path() / std::to_string(count++);
      ASSERT_TRUE(download(utf8ToUtf16(base + "/" + (*entry)[1].str()), target)) << (*entry)[1];
      const std::string bytes = testing::readFile(target);
      EXPECT_EQ(std::to_string(bytes.size()), (*entry)[2].str());
      EXPECT_EQ(md5Hex(bytes), (*entry)[3].str());
    }
  }
  // Without this the test would pass even if the patterns matched nothing and neither loop ran.
  EXPECT_EQ(count, 4);
  EXPECT_EQ(lastLogEntry()["route"], "update.file");
}

// A launcher that took a stand-in under a program's or a library's name
// would lose the working program: such a manifest is not served (no
// update), unless the fixture marks its clients' programs as stand-ins
// too.  A file that can run, or a stand-in under another name, is served.
TEST(UpdateServer, NeverServesAStandInOverAProgram) {
  struct Case {
    const char* what;
    std::string uri;
    std::string destName;
    bool runnable;   // the served file is a program that can run
    bool standIns;   // the fixture's mark that its clients hold stand-ins
    bool served;
  };
  const Case cases[] = {
      {"a stand-in reader", "Lumeno", "", false, false, false},
      {"a stand-in library", "lib/libShelvane.so", "", false, false, false},
      {"a stand-in renamed to a program", "reader.dat", "Lumeno", false, false, false},
      {"a stand-in for stand-ins", "Lumeno", "", false, true, true},
      {"a program that runs", "Lumeno", "", true, false, true},
      {"a stand-in data file", "reader.dat", "", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchFolder fixtures;
    update::testing::writeUpdateFixture(fixtures.path(),
                                        {{"product", c.uri, update::VersionNumbers{{1, 0, 0, 3}}, "new", c.destName}},
                                        update::testing::testSigningKey());
    // Without the marker the server examines the files; with it the same manifest is served
    // unexamined.
    if (!c.standIns) std::filesystem::remove(fixtures.path() / "update" / "stand-in-programs");
    if (c.runnable)
      std::filesystem::copy_file("/bin/true", fixtures.path() / "update" / "files" / "product" / c.uri,
                                 std::filesystem::copy_options::overwrite_existing);
    testing::StoreSimulatorOptions options;
    options.fixtures = fixtures.path();
    testing::StoreSimulatorProcess server(options);
    // The signature has to be held back along with the manifest, so both paths must give the same
    // answer.
    for (const char* path : {"/pc/update.xml", "/pc/update.xml.sig"})
      EXPECT_EQ(fetch(server.url16(path)).connected, c.served) << path;
  }
}

TEST(UpdateServer, LogTellsConnectionsApart) {
  QuvoWebbitHandle* handle = QuvoWebbit_new(simulator().url16("/pc/update.xml").c_str(), u"utf-8", 0);
  ASSERT_EQ(QuvoWebbit_connect(handle), 1);
  const int firstPort = lastLogEntry()["client_port"];
  // A second request on the same handle goes over the open connection, so the log must show the
  // same client port.
  ASSERT_EQ(QuvoWebbit_request(handle, u"/pc/update.xml.sig", 0), 1);
  EXPECT_EQ(lastLogEntry()["client_port"], firstPort);
  QuvoWebbit_free(&handle);
  // fetch opens a connection of its own, which has to appear under another port.
  fetch(simulator().url16("/pc/update.xml"));
  EXPECT_NE(lastLogEntry()["client_port"], firstPort);
}

TEST(UpdateServer, AnswersTheRootAndTheNoticeWithATextType) {
  for (const char* path : {"/", "/pc/lumeno/notice.htm"}) {
    const Answer answer = fetch(simulator().url16(path));
    EXPECT_TRUE(answer.connected) << path;
    EXPECT_NE(answer.text.find("<html>"), std::string::npos) << path;
  }
}

}  // namespace
}  // namespace lumeno::storesim::tests
