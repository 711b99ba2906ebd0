// The product record's layout is read by other programs: pin it.
#include <gtest/gtest.h>

#include <cstddef>

#include "drusk/drusk.h"

namespace {

// Compares the size of DruskProductRecord and the offsets of twelve of its fields with literal
// numbers, so a field that is moved, resized or padded differently fails here.
TEST(ProductRecord, HasTheFixedLayoutOtherProgramsRead) {
  EXPECT_EQ(sizeof(DruskProductRecord), 952u);
  const struct {
    const char* field;
    size_t offset;
    size_t expected;
  } fields[] = {
      {"bookNum", offsetof(DruskProductRecord, bookNum), 0},
      {"splitNum", offsetof(DruskProductRecord, splitNum), 24},
      {"fileType", offsetof(DruskProductRecord, fileType), 32},
      {"title", offsetof(DruskProductRecord, title), 40},
      {"subtitle", offsetof(DruskProductRecord, subtitle), 224},
      {"name", offsetof(DruskProductRecord, name), 308},
      {"author", offsetof(DruskProductRecord, author), 492},
      {"publisher", offsetof(DruskProductRecord, publisher), 696},
      {"orderTime", offsetof(DruskProductRecord, orderTime), 900},
      {"serialCount", offsetof(DruskProductRecord, serialCount), 940},
      {"tabIndex", offsetof(DruskProductRecord, tabIndex), 944},
      {"listIndex", offsetof(DruskProductRecord, listIndex), 948},
  };
  // Neighbouring offsets also fix the room between them: title at 40 and subtitle at 224 leave 184
  // bytes, and listIndex at 948 leaves four up to the size of 952.
  for (const auto& f : fields) EXPECT_EQ(f.offset, f.expected) << f.field;
}

}  // namespace
