// The array, list and map containers.  Values are small integers cast to
// pointers; growth and bucket counts are read from the internal records.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "containers.h"
#include "nembo/nembo.h"

namespace {

// Checks the containers through their C functions: growth and removal in the array, relinking in
// the list, bucket choice and key comparison in the map. Integers are cast to pointers on the way
// in and back on the way out, so the stored values need no allocation, and a 0 is stored as a null
// pointer. The helpers flatten an array or a list into a vector, which lets a test compare the
// whole content after an edit. The tests free their containers through the address of the pointer,
// since freeing also nulls it.
void* value(std::intptr_t n) { return reinterpret_cast<void*>(n); }
std::intptr_t number(void* v) { return reinterpret_cast<std::intptr_t>(v); }

std::vector<std::intptr_t> contents(NemboArray* array) {
  std::vector<std::intptr_t> out;
  for (int i = 0; i < nemboArray_size(array); ++i) out.push_back(number(nemboArray_get(array, i)));
  return out;
}

// nemboList_next returns the value at p and also moves p on, so the loop has no step of its own.
// It stops on a null position, not on a null value, so a stored 0 is still collected.
std::vector<std::intptr_t> walkForward(NemboList* list) {
  std::vector<std::intptr_t> out;
  for (NemboListPosition p = nemboList_headPosition(list); p != nullptr;)
    out.push_back(number(nemboList_next(list, &p)));
  return out;
}

// Used beside walkForward, this catches an edit that repaired the order in one direction only.
std::vector<std::intptr_t> walkBackward(NemboList* list) {
  std::vector<std::intptr_t> out;
  for (NemboListPosition p = nemboList_tailPosition(list); p != nullptr;)
    out.push_back(number(nemboList_prev(list, &p)));
  return out;
}

// Creation sizes 0 and -3 fall back to 100. A full array grows by a tenth, 100 to 110 or 10 to 11;
// where a tenth rounds down to nothing it doubles, so 5 becomes 10, and 1 becomes 2 and then 4 by
// the third add. The -3 row stops at exactly 100 adds to show that filling the last slot does not
// grow the array yet.
TEST(Array, GrowsByATenthOrDoubles) {
  struct Case {
    int created;
    int startCapacity;
    int adds;
    int grownCapacity;
  } cases[] = {{0, 100, 101, 110}, {-3, 100, 100, 100}, {5, 5, 6, 10}, {10, 10, 11, 11}, {1, 1, 3, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.created);
    NemboArray* array = nemboArray_new(c.created);
    EXPECT_EQ(array->capacity, c.startCapacity);
    for (int i = 0; i < c.adds; ++i) ASSERT_EQ(nemboArray_add(array, value(i)), 1);
    EXPECT_EQ(array->capacity, c.grownCapacity);
    EXPECT_EQ(nemboArray_size(array), c.adds);
    EXPECT_EQ(number(nemboArray_get(array, c.adds - 1)), c.adds - 1);
    nemboArray_free(&array, nullptr);
    EXPECT_EQ(array, nullptr);
  }
}

TEST(Array, RemovesShiftAndEndsWork) {
  NemboArray* array = nemboArray_new(4);
  for (int i = 1; i <= 5; ++i) nemboArray_add(array, value(i));
  EXPECT_EQ(number(nemboArray_remove(array, 1)), 2);
  EXPECT_EQ(contents(array), (std::vector<std::intptr_t>{1, 3, 4, 5}));
  // setAt hands back the value it displaces, the 1 at the front.
  EXPECT_EQ(number(nemboArray_setAt(array, 0, value(9))), 1);
  EXPECT_EQ(number(nemboArray_head(array)), 9);
  EXPECT_EQ(number(nemboArray_tail(array)), 5);
  EXPECT_EQ(number(nemboArray_removeHead(array)), 9);
  EXPECT_EQ(number(nemboArray_removeTail(array)), 5);
  EXPECT_EQ(contents(array), (std::vector<std::intptr_t>{3, 4}));
  // Two elements remain but the capacity is 8, so index 7 lies inside the storage and past the
  // size: the bound has to be the size.
  EXPECT_EQ(nemboArray_get(array, 7), nullptr);
  // Static, because a lambda passed as a plain function pointer cannot capture. The reset keeps a
  // repeated run in the same process from starting at the old sum. The values left are 3 and 4,
  // hence 7.
  static int released;
  released = 0;
  nemboArray_clear(array, [](void** slot) { released += static_cast<int>(number(*slot)); });
  EXPECT_EQ(released, 7);
  EXPECT_EQ(nemboArray_size(array), 0);
  EXPECT_EQ(array->capacity, 8);  // kept; 4 doubled once on the fifth add
  nemboArray_free(&array, nullptr);
}

TEST(List, BuildsWalksAndInserts) {
  NemboList* list = nemboList_new();
  for (int i = 1; i <= 3; ++i) nemboList_addTail(list, value(i));
  EXPECT_EQ(number(nemboList_getAt(list, nemboList_tailPosition(list))), 3);
  EXPECT_EQ(walkBackward(list), (std::vector<std::intptr_t>{3, 2, 1}));
  nemboList_addHead(list, value(0));
  // A position stays with its node, unlike an index. Taken in 0, 1, 2, 3 it refers to the node
  // holding 2, and after three insertions setAt must still find that 2 through it.
  NemboListPosition two = nemboList_getPosition(list, 2);
  nemboList_insertBefore(list, two, value(15));
  nemboList_insertAfter(list, nemboList_tailPosition(list), value(4));
  nemboList_insertBefore(list, nemboList_headPosition(list), value(-1));
  EXPECT_EQ(walkForward(list), (std::vector<std::intptr_t>{-1, 0, 1, 15, 2, 3, 4}));
  EXPECT_EQ(walkBackward(list), (std::vector<std::intptr_t>{4, 3, 2, 15, 1, 0, -1}));
  EXPECT_EQ(number(nemboList_head(list)), -1);
  EXPECT_EQ(number(nemboList_tail(list)), 4);
  EXPECT_EQ(number(nemboList_get(list, 3)), 15);
  EXPECT_EQ(number(nemboList_setAt(list, two, value(20))), 2);
  EXPECT_EQ(nemboList_size(list), 7);
  nemboList_free(&list, nullptr);
  EXPECT_EQ(list, nullptr);
}

// The first three removals take a middle node, the head and the tail. Each index counts in what is
// left: 1, 2, 4, 5 after the first and 2, 4, 5 after the second, so index 2 is then the 5.
TEST(List, RemovalsRelinkNeighbours) {
  NemboList* list = nemboList_new();
  for (int i = 1; i <= 5; ++i) nemboList_addTail(list, value(i));
  EXPECT_EQ(number(nemboList_remove(list, 2)), 3);
  EXPECT_EQ(number(nemboList_remove(list, 0)), 1);
  EXPECT_EQ(number(nemboList_remove(list, 2)), 5);
  EXPECT_EQ(walkForward(list), (std::vector<std::intptr_t>{2, 4}));
  EXPECT_EQ(walkBackward(list), (std::vector<std::intptr_t>{4, 2}));
  nemboList_moveToHead(list, nemboList_tailPosition(list));
  EXPECT_EQ(walkForward(list), (std::vector<std::intptr_t>{4, 2}));
  EXPECT_EQ(walkBackward(list), (std::vector<std::intptr_t>{2, 4}));
  EXPECT_EQ(number(nemboList_removeHead(list)), 4);
  // Removing the last node has to null both ends, or a later add would link to a node that is
  // gone.
  EXPECT_EQ(number(nemboList_removeAt(list, nemboList_headPosition(list))), 2);
  EXPECT_EQ(nemboList_size(list), 0);
  EXPECT_EQ(list->head, nullptr);
  EXPECT_EQ(list->tail, nullptr);
  EXPECT_EQ(nemboList_headPosition(list), nullptr);
  EXPECT_EQ(nemboList_head(list), nullptr);
  nemboList_free(&list, nullptr);
}

// The match function answers with a number, not a truth value: matchTwo returns 2 for the equal
// value, which would pass a plain nonzero test, and must still yield no position.
TEST(List, FindAcceptsOnlyExactlyOne) {
  NemboList* list = nemboList_new();
  for (int i = 1; i <= 3; ++i) nemboList_addTail(list, value(i));
  auto matchOne = [](const void* key, void* v) { return key == v ? 1 : 0; };
  auto matchTwo = [](const void* key, void* v) { return key == v ? 2 : 0; };
  EXPECT_EQ(nemboList_find(list, value(2), matchOne), nemboList_getPosition(list, 1));
  EXPECT_EQ(nemboList_find(list, value(2), matchTwo), nullptr);
  EXPECT_EQ(nemboList_find(list, value(7), matchOne), nullptr);
  nemboList_free(&list, nullptr);
}

// Clear goes from head to tail and leaves the list usable. The later free releases just the 8
// added since, so 1, 2 and 3 must not appear twice.
TEST(List, ClearHandsEverySlotToTheFreeFunctionOnce) {
  static std::vector<std::intptr_t> released;
  released.clear();
  NemboList* list = nemboList_new();
  for (int i = 1; i <= 3; ++i) nemboList_addTail(list, value(i));
  nemboList_clear(list, [](void** slot) { released.push_back(number(*slot)); });
  EXPECT_EQ(released, (std::vector<std::intptr_t>{1, 2, 3}));
  EXPECT_EQ(nemboList_size(list), 0);
  nemboList_addTail(list, value(8));
  nemboList_free(&list, [](void** slot) { released.push_back(number(*slot)); });
  EXPECT_EQ(released, (std::vector<std::intptr_t>{1, 2, 3, 8}));
}

// The count is the largest table size strictly below the hint: 1021 still gives 509, and 1022
// gives 1021. Hints 0 and 509 have no smaller size to take and get 509, while a huge hint stops at
// 65521.
TEST(Map, BucketCountFollowsTheHint) {
  struct Case {
    int hint;
    int buckets;
  } cases[] = {{0, 509},     {509, 509},     {510, 509},     {1021, 509},     {1022, 1021},
               {5000, 4093}, {65521, 32771}, {65522, 65521}, {1 << 30, 65521}};
  for (const Case& c : cases) {
    NemboMap* map = nemboMap_new(c.hint, nullptr, nullptr);
    EXPECT_EQ(map->bucketCount, c.buckets) << c.hint;
    nemboMap_free(&map, nullptr);
  }
}

TEST(Map, PutGetRemove) {
  NemboMap* map = nemboMap_new(0, nullptr, nullptr);
  // put returns the value it replaces, or null for a new key, so the second call gives 40 and the
  // size stays 1.
  EXPECT_EQ(nemboMap_put(map, value(4), value(40)), nullptr);
  EXPECT_EQ(number(nemboMap_put(map, value(4), value(41))), 40);
  EXPECT_EQ(nemboMap_size(map), 1);
  // Adds 750 keys, 1000 to 3996 in steps of 4, to the one already there; 751 entries cannot all
  // have a bucket of their own among 509. Key 1000 stores 0, a null pointer, and still counts,
  // which is why 750 remain after one removal.
  for (int key = 0; key < 3000; key += 4) nemboMap_put(map, value(key + 1000), value(key));  // chains in buckets
  EXPECT_EQ(number(nemboMap_get(map, value(4))), 41);
  EXPECT_EQ(number(nemboMap_get(map, value(2996 + 1000))), 2996);
  EXPECT_EQ(nemboMap_get(map, value(5)), nullptr);
  EXPECT_EQ(nemboMap_remove(map, value(5)), nullptr);
  EXPECT_EQ(number(nemboMap_remove(map, value(4))), 41);
  EXPECT_EQ(nemboMap_size(map), 750);
  nemboMap_free(&map, nullptr);
  EXPECT_EQ(map, nullptr);
}

TEST(Map, DefaultKeysArePointersNotContents) {
  char first[] = "key", second[] = "key";
  NemboMap* plain = nemboMap_new(0, nullptr, nullptr);
  nemboMap_put(plain, first, value(1));
  EXPECT_EQ(nemboMap_get(plain, second), nullptr);
  nemboMap_free(&plain, nullptr);
  // With these functions equal text is an equal key. The comparison must give 0 for a match, as
  // strcmp does, and equal keys must hash alike: both arrays give 3.
  NemboMap* byText = nemboMap_new(
      0, [](const void* a, const void* b) { return std::strcmp((const char*)a, (const char*)b); },
      [](const void* k) { return static_cast<unsigned>(std::strlen((const char*)k)); });
  nemboMap_put(byText, first, value(1));
  EXPECT_EQ(number(nemboMap_get(byText, second)), 1);
  nemboMap_free(&byText, nullptr);
}

// Clear accounts for three calls and the entry put afterwards for the fourth. Had the free met the
// cleared entries again, the count would end at 7.
TEST(Map, FreeAfterClearDoesNotReleaseTheSameEntriesAgain) {
  static int released;
  released = 0;
  auto release = [](const void*, void** slot) {
    ++released;
    *slot = nullptr;
  };
  NemboMap* map = nemboMap_new(0, nullptr, nullptr);
  for (int key = 1; key <= 3; ++key) nemboMap_put(map, value(key), value(key * 10));
  nemboMap_clear(map, release);
  EXPECT_EQ(released, 3);
  EXPECT_EQ(nemboMap_size(map), 0);
  EXPECT_EQ(nemboMap_get(map, value(1)), nullptr);
  nemboMap_put(map, value(9), value(90));
  nemboMap_free(&map, release);
  EXPECT_EQ(released, 4);
}

}  // namespace
