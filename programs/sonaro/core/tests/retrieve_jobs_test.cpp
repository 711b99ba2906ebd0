/*
 * Runs a list of fetches against a local web server and checks their order, their results and
 * cancelling. Added jobs wait for Start; then each RunNext handles one job, passes its outcome to
 * that job's callback and answers false once none is left.
 */
#include "sonaro/retrieve_jobs.h"

#include <gtest/gtest.h>

#include "testing/loopback_server.h"

namespace lumeno::sonaro {
namespace {

TEST(RetrieveJobs, RunsEachJobOnceInOrderAfterStart) {
  testing::LoopbackServer server;
  server.routes().Get("/list", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("<lendInfo>목록</lendInfo>", "text/xml");
  });
  server.start();

  std::vector<std::pair<bool, std::u16string>> results;
  RetrieveJobList jobs;
  // "/missing" has no route, so its callback gets false and an empty text.
  for (const char* path : {"/list", "/missing"})
    jobs.Add(server.url16(path), [&](bool ok, const std::u16string& text) { results.emplace_back(ok, text); });
  EXPECT_FALSE(jobs.RunNext()) << "not started";
  jobs.Start();
  EXPECT_TRUE(jobs.RunNext());
  EXPECT_TRUE(jobs.RunNext());
  EXPECT_FALSE(jobs.RunNext());
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0], std::pair(true, std::u16string(u"<lendInfo>목록</lendInfo>")));
  EXPECT_EQ(results[1], std::pair(false, std::u16string()));
  EXPECT_EQ(jobs.jobs()[0].result, 1);
  EXPECT_EQ(jobs.jobs()[1].result, 0);

  // A cancelled list fails its fetches without asking the server.
  const size_t asked = server.requestCount();
  // Starting a finished list again makes its jobs due once more, which is why RunNext below still
  // answers true.
  jobs.Start();
  jobs.Cancel();
  EXPECT_TRUE(jobs.RunNext());
  EXPECT_FALSE(results.back().first);
  EXPECT_EQ(server.requestCount(), asked);
}

}  // namespace
}  // namespace lumeno::sonaro
