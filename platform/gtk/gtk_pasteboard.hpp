#pragma once
// The general pasteboard on the desktop's clipboard (GdkClipboard).
//
// Text written here goes to the clipboard at once, so other programs can paste it. Text
// another program puts on the clipboard arrives asynchronously (GDK reads clipboards of
// other programs only that way): the pasteboard reads it as soon as the clipboard says
// it changed, and until the read ends it holds no text. Values of types that are not
// text stay with this program; writing one clears the desktop clipboard, so nothing
// stale is pasted elsewhere.
#include "platform/ui/pasteboard.hpp"

#include <map>
#include <memory>

typedef struct _GdkClipboard GdkClipboard;

namespace twk {

class GtkPasteboard : public Pasteboard {
 public:
  // Follows `clipboard` (which may be null: a pasteboard of this program only).
  explicit GtkPasteboard(GdkClipboard* clipboard);
  ~GtkPasteboard() override;
  GtkPasteboard(const GtkPasteboard&) = delete;
  GtkPasteboard& operator=(const GtkPasteboard&) = delete;

  std::optional<std::string> string() const override;
  void setString(const std::string& text) override;
  std::optional<std::string> valueForPasteboardType(const std::string& type) const override;
  void setValueForPasteboardType(const std::string& value, const std::string& type) override;
  long changeCount() const override;

  // Whether a pasteboard type holds text ("public.utf8-plain-text", "public.plain-text",
  // "public.text").
  static bool isTextType(const std::string& type);

 private:
  struct State;
  static void clipboardChanged(GdkClipboard* clipboard, void* state);
  static void readExternalText(const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_;
};

}  // namespace twk
