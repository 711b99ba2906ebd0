/*
 * Exercises the cii library through its public calls and macros: text atoms, formatting, heap
 * blocks and raised exceptions. The atom tests compare pointers, since equal contents must give
 * one address, and follow the hold count through retain and release, also from several threads at
 * once. The formatting tests go through two small variadic wrappers, because the library takes a
 * va_list; the texts these return are freed with FREE.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "cii/atom.h"
#include "cii/except.h"
#include "cii/fmt.h"
#include "cii/mem.h"

namespace {

TEST(Atoms, EqualContentsShareOnePointer) {
  const char* first = AtomA_string("hello");
  EXPECT_EQ(AtomA_new("hello world", 5), first);
  EXPECT_NE(AtomA_string("Hello"), first);
  EXPECT_STREQ(first, "hello");
  // The length counts UTF-16 units, so 2 takes the first two of the three syllables.
  const char16_t* wide = AtomW_new(u"책이다", 2);
  EXPECT_EQ(AtomW_string(u"책이"), wide);
  EXPECT_EQ(AtomA_new("", 0), AtomA_string(""));
  EXPECT_EQ(AtomA_string(nullptr), nullptr);
  EXPECT_EQ(AtomA_new("x", -1), nullptr);
}

TEST(Atoms, HeldAtomIsFreedAfterItsLastHold) {
  const char* atom = AtomA_string("held-atom");
  // 0 means known but not held, and -1 means no such atom. The count runs 0, 1, 2, 1 here, and the
  // last release removes the atom.
  EXPECT_EQ(AtomA_holds(atom), 0);
  AtomA_Retain(atom);
  AtomA_Retain(atom);
  AtomA_Release(atom);
  EXPECT_EQ(AtomA_holds(atom), 1);
  AtomA_Release(atom);
  EXPECT_EQ(AtomA_holds(atom), -1);  // gone
}

TEST(Atoms, ForeignPointersAreIgnored) {
  char local[] = "not-an-atom";
  AtomA_Retain(local);
  AtomA_Release(local);
  EXPECT_EQ(AtomA_holds(local), -1);
  const char16_t* atom = AtomW_string(u"never-held");
  AtomW_Release(atom);  // a release without a hold changes nothing
  EXPECT_EQ(AtomW_holds(atom), 0);
}

TEST(Atoms, ConcurrentUseKeepsCountsRight) {
  const char16_t* shared = AtomW_string(u"shared");
  AtomW_Retain(shared);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 2000; ++i) {
        const char16_t* atom = AtomW_string(u"shared");
        AtomW_Retain(atom);
        // Each thread goes through 50 texts of its own, 40 times over. When i % 50 is 0 the last
        // unit is a zero, so the length has to be passed explicitly.
        std::u16string own = u"text" + std::u16string(1, char16_t(u'a' + t)) + std::u16string(1, char16_t(i % 50));
        const char16_t* mine = AtomW_new(own.data(), static_cast<int>(own.size()));
        AtomW_Retain(mine);
        AtomW_Release(mine);
        AtomW_Release(atom);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // The threads released what they retained, so only the hold taken before they started is left.
  EXPECT_EQ(AtomW_holds(shared), 1);
  AtomW_Release(shared);
}

char* formatA(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char* text = FmtA_vstring(format, args);
  va_end(args);
  return text;
}

char16_t* formatW(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  char16_t* text = FmtW_vstring(format, args);
  va_end(args);
  return text;
}

TEST(Format, NarrowAndWideForms) {
  char* narrow = formatA("%s-%05d-%x", "abc", 42, 255);
  EXPECT_STREQ(narrow, "abc-00042-ff");
  FREE(narrow);
  char16_t* wide = formatW(u"%s/%ld/%c", u"책", 7L, int(u'가'));
  EXPECT_EQ(std::u16string(wide), u"책/7/가");
  FREE(wide);
}

TEST(Memory, BlocksResizeAndZero) {
  auto* zeroed = static_cast<int*>(CALLOC(4, sizeof(int)));
  ASSERT_NE(zeroed, nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(zeroed[i], 0);
  zeroed[3] = 9;
  auto* grown = static_cast<int*>(RESIZE(zeroed, 64 * sizeof(int)));
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(grown[3], 9);
  FREE(grown);
  // (SIZE_MAX / 2) * 4 does not fit in size_t, so the request must be refused instead of wrapping
  // round to a small block.
  EXPECT_EQ(CALLOC(SIZE_MAX / 2, 4), nullptr);
  FREE(ALLOC(0));
}

const Except_T Sample_Failed = {"Sample Failed"};

TEST(Exceptions, RaiseCarriesTheExceptionAndPlace) {
  try {
    RAISE(Sample_Failed);
    FAIL();
  } catch (const Except_Raised& raised) {
    EXPECT_EQ(raised.exception, &Sample_Failed);
    EXPECT_STREQ(raised.exception->reason, "Sample Failed");
    EXPECT_NE(std::strstr(raised.file, "cii_test.cpp"), nullptr);
    EXPECT_GT(raised.line, 0);
  }
}

}  // namespace
