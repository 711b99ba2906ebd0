// Intrusive reference counting for the library database layer and the
// objects built on it (records, data-access objects, SQLite wrapper, cipher).
//
// An object starts with count 1; that first reference goes straight into a
// holder through `RefPtr<T>::adopt`.  Every other holder adds its own
// reference.  The count is atomic because records and data-access objects
// are shared between the shelf's worker threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace FW {

class RefCountBase {
 public:
  RefCountBase() = default;
  virtual ~RefCountBase() = default;
  RefCountBase(const RefCountBase&) = delete;
  RefCountBase& operator=(const RefCountBase&) = delete;

  void addRef() { count_.fetch_add(1, std::memory_order_relaxed); }

  // True when this was the last reference: the count stays at 1 and the
  // caller destroys the object.  Otherwise the count goes down by one.
  bool decRef() {
    int32_t seen = count_.load(std::memory_order_acquire);
    while (seen != 1) {
      if (count_.compare_exchange_weak(seen, seen - 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
        return false;
      }
    }
    return true;
  }

  void release() {
    if (decRef()) delete this;
  }

  static void releaseRef(RefCountBase* object) {
    if (object) object->release();
  }

  int32_t refCount() const { return count_.load(std::memory_order_relaxed); }

 private:
  std::atomic<int32_t> count_{1};
};

// Gives each counted family its own base type; adds nothing else.
template <class T>
class RefCounted : public RefCountBase {
 protected:
  RefCounted() = default;
};

// Owns one reference to a counted object, or nothing.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  explicit RefPtr(T* object) : object_(object) {
    if (object_) object_->addRef();
  }
  RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
  RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  // A holder of a derived class converts to a holder of its base.
  template <class U>
  RefPtr(RefPtr<U>&& other) noexcept : object_(other.take()) {}
  template <class U>
  RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {}
  ~RefPtr() { clear(); }

  // Takes over the creation reference of an object that was just made.
  static RefPtr adopt(T* object) {
    RefPtr holder;
    holder.object_ = object;
    return holder;
  }

  RefPtr& operator=(RefPtr&& other) noexcept {
    T* old = std::exchange(object_, std::exchange(other.object_, nullptr));
    RefCountBase::releaseRef(old);
    return *this;
  }
  RefPtr& operator=(const RefPtr& other) {
    reset(other.object_);
    return *this;
  }

  // Holds `object` with a reference of its own; resetting to the object
  // already held is safe because the new reference is taken first.
  void reset(T* object) {
    if (object) object->addRef();
    RefCountBase::releaseRef(std::exchange(object_, object));
  }

  // Moves the held object into `into`, leaving this holder empty.
  void detach(RefPtr& into) { into = std::move(*this); }

  void clear() { RefCountBase::releaseRef(std::exchange(object_, nullptr)); }

  T* get() const { return object_; }
  bool isNull() const { return object_ == nullptr; }
  bool notNull() const { return object_ != nullptr; }
  explicit operator bool() const { return notNull(); }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }

 private:
  template <class U>
  friend class RefPtr;
  // Gives up the reference without releasing it (for holder conversions).
  T* take() { return std::exchange(object_, nullptr); }

  T* object_ = nullptr;
};

}  // namespace FW
