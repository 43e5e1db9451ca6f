// A reference to an object or component that reads null once its target is destroyed.
// Every static `instance` of a manager is one, so a manager of an unloaded scene reads null.
#pragma once

#include <memory>

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target) { Reset(target); }
  Handle(T& target) { Reset(&target); }
  template <class U>
  Handle(const Handle<U>& other) : ptr_(other.ptr_), token_(other.token_) {}

  Handle& operator=(T* target) {
    Reset(target);
    return *this;
  }
  Handle& operator=(T& target) {
    Reset(&target);
    return *this;
  }
  Handle& operator=(std::nullptr_t) {
    Reset(nullptr);
    return *this;
  }

  // The target, or nullptr once it has been destroyed (or was never set).
  T* Get() const { return token_.expired() ? nullptr : ptr_; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Handle& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }

 private:
  template <class U>
  friend class Handle;
  void Reset(T* target) {
    ptr_ = target;
    token_ = target ? target->LifeToken() : std::weak_ptr<void>();
  }
  T* ptr_ = nullptr;
  std::weak_ptr<void> token_;
};
