#pragma once
// The general pasteboard: one item whose value can be held under several types
// ("public.utf8-plain-text", "public.text", ...).
#include <optional>
#include <string>

namespace twk {

class Pasteboard {
 public:
  virtual ~Pasteboard() = default;
  // The text of the item: its "public.utf8-plain-text", "public.plain-text" or
  // "public.text" value, in that order; absent when it holds no text.
  virtual std::optional<std::string> string() const = 0;
  // Replaces the item with one text.
  virtual void setString(const std::string& text) = 0;
  virtual std::optional<std::string> valueForPasteboardType(const std::string& type) const = 0;
  // Replaces the item with one value of one type.
  virtual void setValueForPasteboardType(const std::string& value, const std::string& type) = 0;
  // Goes up by one with every write.
  virtual long changeCount() const = 0;
};

}  // namespace twk
