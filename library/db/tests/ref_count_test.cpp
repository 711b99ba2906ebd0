/*
 * Exercises the reference count that objects carry themselves and the holder that manages it:
 * which operations add a reference, which only hand one over, and when the object dies. Each
 * Tracked object gets a pointer to a local counter that its destructor increments, so a missed or
 * doubled destruction shows as a wrong number. A new object starts with one reference, which adopt
 * takes over without adding another.
 */
#include "db/ref_count.h"

#include <gtest/gtest.h>

namespace {

// Counts its destructions so tests can see exactly-once destruction.
class Tracked : public FW::RefCounted<Tracked> {
 public:
  explicit Tracked(int* destroyed) : destroyed_(destroyed) {}
  ~Tracked() override { ++*destroyed_; }

 private:
  // Not owned: the counter must outlive the object, so the tests declare it before the holder.
  int* destroyed_;
};

class Derived : public Tracked {
 public:
  using Tracked::Tracked;
};

TEST(RefCount, NewObjectHasOneReferenceAndDiesOnceWithItsLastHolder) {
  int destroyed = 0;
  {
    auto first = FW::RefPtr<Tracked>::adopt(new Tracked(&destroyed));
    EXPECT_EQ(first->refCount(), 1);
    {
      FW::RefPtr<Tracked> copy(first);
      EXPECT_EQ(first->refCount(), 2);
      EXPECT_EQ(copy.get(), first.get());
    }
    EXPECT_EQ(first->refCount(), 1);
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(RefCount, ResetToTheHeldObjectKeepsItAliveWithTheSameCount) {
  int destroyed = 0;
  auto holder = FW::RefPtr<Tracked>::adopt(new Tracked(&destroyed));
  // The count is 1 here, so letting go of the old object before counting the new one would destroy
  // the very object being set.
  holder.reset(holder.get());
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(holder->refCount(), 1);

  int otherDestroyed = 0;
  holder.reset(new Tracked(&otherDestroyed));  // reset counts: the raw object now has 2
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(holder->refCount(), 2);
  holder->release();  // the creation reference that reset did not take over
  holder.clear();
  EXPECT_EQ(otherDestroyed, 1);
}

TEST(RefCount, EmptyHoldersAndNullReleaseDoNothing) {
  FW::RefPtr<Tracked> empty;
  EXPECT_TRUE(empty.isNull());
  EXPECT_FALSE(empty);
  empty.clear();
  FW::RefCountBase::releaseRef(nullptr);
  FW::RefPtr<Tracked> fromNull(static_cast<Tracked*>(nullptr));
  EXPECT_TRUE(fromNull.isNull());
}

TEST(RefCount, MoveAssignAndDetachLeaveTheSourceEmptyAndTheCountAlone) {
  int destroyed = 0;
  auto source = FW::RefPtr<Tracked>::adopt(new Tracked(&destroyed));
  // A raw pointer adds no reference, so the count can still be read once source is empty.
  Tracked* object = source.get();

  FW::RefPtr<Tracked> moved(std::move(source));
  EXPECT_TRUE(source.isNull());
  EXPECT_EQ(object->refCount(), 1);

  int replacedDestroyed = 0;
  auto assigned = FW::RefPtr<Tracked>::adopt(new Tracked(&replacedDestroyed));
  assigned = std::move(moved);
  EXPECT_TRUE(moved.isNull());
  // The assignment dropped the only reference to the object that assigned held before.
  EXPECT_EQ(replacedDestroyed, 1);
  EXPECT_EQ(object->refCount(), 1);

  FW::RefPtr<Tracked> detached;
  assigned.detach(detached);
  EXPECT_TRUE(assigned.isNull());
  EXPECT_EQ(detached.get(), object);
  EXPECT_EQ(object->refCount(), 1);

  FW::RefPtr<Tracked> copy;
  copy = detached;
  EXPECT_EQ(object->refCount(), 2);
  EXPECT_EQ(destroyed, 0);
}

TEST(RefCount, DecRefOfTheLastReferenceAnswersTrueAndKeepsTheCount) {
  int destroyed = 0;
  auto holder = FW::RefPtr<Tracked>::adopt(new Tracked(&destroyed));
  holder->addRef();
  EXPECT_FALSE(holder->decRef());
  EXPECT_EQ(holder->refCount(), 1);
  // addRef made the count 2 and the first decRef brought it back to 1; this one answers true but
  // neither lowers the count nor destroys, so holder still owns the object.
  EXPECT_TRUE(holder->decRef());
  EXPECT_EQ(holder->refCount(), 1);
  EXPECT_EQ(destroyed, 0);
}

TEST(RefCount, ReleasingThroughTheBaseDestroysTheDerivedObject) {
  int destroyed = 0;
  FW::RefPtr<Tracked> base = FW::RefPtr<Derived>::adopt(new Derived(&destroyed));
  EXPECT_EQ(base->refCount(), 1);
  base.clear();
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
