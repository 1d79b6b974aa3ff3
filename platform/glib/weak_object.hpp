#pragma once
// A weak reference to a GObject that callbacks can copy: a model that may outlive its
// widget calls back through one, and finds the widget gone rather than freed.
#include <glib-object.h>

#include <memory>

namespace twk::glib {

class WeakObject {
 public:
  explicit WeakObject(gpointer object) : ref_(std::make_shared<Ref>(object)) {}

  // A new strong reference for the caller to release (g_autoptr), or null once the
  // object is gone.
  template <typename T = GObject>
  T* lock() const {
    return static_cast<T*>(g_weak_ref_get(&ref_->ref));
  }

 private:
  struct Ref {
    explicit Ref(gpointer object) { g_weak_ref_init(&ref, object); }
    ~Ref() { g_weak_ref_clear(&ref); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    GWeakRef ref;
  };
  std::shared_ptr<Ref> ref_;
};

}  // namespace twk::glib
