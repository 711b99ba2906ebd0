// Runs the C walks of the entry table (reader_walk.c) as test cases, each
// in a temporary HOME so that it starts from an empty library, with the
// store simulator standing in for the store (synchronisation is on by
// default, so the walk's queued work reaches it).
#include <gtest/gtest.h>

#include "reader_walk.h"
#include "shelvane_testing/sync_fixture.h"
#include "testing/scratch.h"

namespace {

struct Walk {
  const char* name;
  const char* (*run)();
};

class ReaderWalk : public ::testing::TestWithParam<Walk> {};

TEST_P(ReaderWalk, PassesEveryCheck) {
  lumeno::testing::TemporaryHome home;
  shelvane_tests::SimulatedStore store;
  const char* failed = GetParam().run();
  EXPECT_EQ(failed, nullptr) << "failed: " << failed;
}

INSTANTIATE_TEST_SUITE_P(CallerFromC, ReaderWalk,
                         ::testing::Values(Walk{"ReaderOrder", shelvane_walk_reader_order},
                                           Walk{"NullTable", shelvane_walk_null_table},
                                           Walk{"MemberNumbers", shelvane_walk_member_numbers}),
                         [](const ::testing::TestParamInfo<Walk>& info) { return std::string(info.param.name); });

}  // namespace
