#pragma once
// C++ values handed to GLib as callback data. GLib keeps the value and calls the matching
// notifier once it lets go (a source removed, a handler disconnected, an object's data
// replaced or the object finalized), which frees it: one way of doing this instead of a
// `new` at each call and a `delete static_cast` in a lambda beside it.
#include <glib-object.h>

#include <memory>
#include <utility>

namespace twk::glib {

// `value` moved onto the heap for GLib to hold; freed by `freeBoxed<T>` or
// `freeBoxedClosureData<T>`.
template <typename T>
gpointer boxed(T value) {
  return new T(std::move(value));
}

// The value behind callback data made by `boxed<T>`.
template <typename T>
T& unboxed(gpointer data) {
  return *static_cast<T*>(data);
}

// Takes back data made by `boxed<T>` in a callback that GLib calls exactly once (an
// asynchronous operation's completion), which then owns it.
template <typename T>
std::unique_ptr<T> takeBoxed(gpointer data) {
  return std::unique_ptr<T>(static_cast<T*>(data));
}

// GDestroyNotify for data made by `boxed<T>`.
template <typename T>
void freeBoxed(gpointer data) {
  delete static_cast<T*>(data);
}

// GClosureNotify for data made by `boxed<T>`.
template <typename T>
void freeBoxedClosureData(gpointer data, GClosure*) {
  delete static_cast<T*>(data);
}

// Keeps `value` on `object` under `key` until the object goes or the key is set again;
// answers the kept value.
template <typename T>
T& attach(gpointer object, const char* key, std::unique_ptr<T> value) {
  T* kept = value.release();
  g_object_set_data_full(G_OBJECT(object), key, kept, &freeBoxed<T>);
  return *kept;
}

// The value `attach` keeps on `object` under `key`, or null.
template <typename T>
T* attached(gpointer object, const char* key) {
  return static_cast<T*>(g_object_get_data(G_OBJECT(object), key));
}

// Connects `handler` to `signal` of `instance` with `value` as its user data, which lives
// until the handler is disconnected or the instance is finalized.
template <typename T>
gulong connect(gpointer instance, const char* signal, GCallback handler, T value, GConnectFlags flags = {}) {
  return g_signal_connect_data(instance, signal, handler, boxed(std::move(value)), &freeBoxedClosureData<T>, flags);
}

}  // namespace twk::glib
