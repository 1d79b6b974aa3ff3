/*
 * Keeps one item in memory and mirrors text between it and a GdkClipboard. Local writes replace
 * the item and go out at once; a change made by another program empties it and starts an
 * asynchronous read that fills it again. The change count rises in both cases, and a read
 * remembers it to tell whether its text is still current. Callbacks hold the shared state weakly,
 * so a late one finds nothing once the pasteboard is gone.
 */
#include "platform/gtk/gtk_pasteboard.hpp"

#include "platform/glib/glib_box.hpp"

#include <gtk/gtk.h>

#include <array>

namespace twk {
namespace {

// In order of preference: string() returns the first type that has a value, and setString() writes
// under the first.
constexpr std::array<const char*, 3> kTextTypes = {"public.utf8-plain-text", "public.plain-text", "public.text"};

}  // namespace

struct GtkPasteboard::State {
  GdkClipboard* clipboard = nullptr;
  unsigned long changedHandler = 0;
  // Holds at most one type, because a write assigns a whole new map.
  std::map<std::string, std::string> item;
  long changeCount = 0;
};

GtkPasteboard::GtkPasteboard(GdkClipboard* clipboard) : state_(std::make_shared<State>()) {
  state_->clipboard = clipboard;
  if (!clipboard) return;
  g_object_ref(clipboard);
  state_->changedHandler =
      glib::connect(clipboard, "changed", G_CALLBACK(&GtkPasteboard::clipboardChanged), std::weak_ptr<State>(state_));
  // Text already on the clipboard raises no signal for us, so it is fetched here.
  readExternalText(state_);
}

GtkPasteboard::~GtkPasteboard() {
  if (!state_->clipboard) return;
  g_signal_handler_disconnect(state_->clipboard, state_->changedHandler);
  g_object_unref(state_->clipboard);
}

bool GtkPasteboard::isTextType(const std::string& type) {
  for (const char* text : kTextTypes)
    if (type == text) return true;
  return false;
}

std::optional<std::string> GtkPasteboard::string() const {
  for (const char* type : kTextTypes)
    if (auto value = valueForPasteboardType(type)) return value;
  return std::nullopt;
}

void GtkPasteboard::setString(const std::string& text) { setValueForPasteboardType(text, kTextTypes[0]); }

std::optional<std::string> GtkPasteboard::valueForPasteboardType(const std::string& type) const {
  auto it = state_->item.find(type);
  if (it == state_->item.end()) return std::nullopt;
  return it->second;
}

void GtkPasteboard::setValueForPasteboardType(const std::string& value, const std::string& type) {
  state_->item = {{type, value}};
  // Raising the count also makes a read still under way stale: one begun at 4 finds 5 and drops
  // its text.
  ++state_->changeCount;
  if (!state_->clipboard) return;
  if (isTextType(type)) {
    gdk_clipboard_set_text(state_->clipboard, value.c_str());
  } else {
    gdk_clipboard_set_content(state_->clipboard, nullptr);
  }
}

long GtkPasteboard::changeCount() const { return state_->changeCount; }

void GtkPasteboard::clipboardChanged(GdkClipboard* clipboard, void* data) {
  // Our own writes were counted when they were made.
  if (gdk_clipboard_is_local(clipboard)) return;
  auto state = glib::unboxed<std::weak_ptr<State>>(data).lock();
  if (!state) return;
  state->item.clear();
  // The count rises before the new text is in; the arrival of the text does not raise it again.
  ++state->changeCount;
  readExternalText(state);
}

void GtkPasteboard::readExternalText(const std::shared_ptr<State>& state) {
  if (!state->clipboard || gdk_clipboard_is_local(state->clipboard)) return;
  struct Read {
    std::weak_ptr<State> state;
    long changeCount;
  };
  gdk_clipboard_read_text_async(
      state->clipboard, nullptr,
      [](GObject* clipboard, GAsyncResult* result, gpointer data) {
        auto read = glib::takeBoxed<Read>(data);
        g_autofree char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(clipboard), result, nullptr);
        auto state = read->state.lock();
        // A write after the read began wins over what the read brings.
        if (state && text && state->changeCount == read->changeCount) state->item = {{kTextTypes[0], text}};
      },
      glib::boxed(Read{state, state->changeCount}));
}

}  // namespace twk
