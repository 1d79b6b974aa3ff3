#pragma once
// An owning pointer to a GObject, for members of classes whose headers keep GLib's own
// headers out: the reference is released when the owner goes.
#include <memory>

// GLib's own declaration (gobject/gobject.h), repeated so that this header needs none.
extern "C" void g_object_unref(void* object);

namespace twk::glib {

struct ObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};

template <typename T>
using ObjectPtr = std::unique_ptr<T, ObjectUnref>;

}  // namespace twk::glib
