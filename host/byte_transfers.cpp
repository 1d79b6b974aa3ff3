#include "host/byte_transfers.hpp"

#include "host/plugin_result.hpp"
#include "platform/foundation/base64.hpp"
#include "platform/foundation/log.hpp"
#include "platform/foundation/utf16_length.hpp"

namespace {

const Json* partHeader(const Json& entry) {
  if (!entry.is_array() || entry.empty()) return nullptr;
  return twk::isTypedMessage(entry.front(), "ArrayBufferPart") ? &entry.front() : nullptr;
}

// Absent for a negative number, a fraction or a text as well as for a missing member.
std::optional<std::uint64_t> unsignedMember(const Json& object, const char* name) {
  auto member = object.find(name);
  if (member == object.end() || !member->is_number_unsigned()) return std::nullopt;
  return member->get<std::uint64_t>();
}

// Logged the way any message of the page that cannot be read is; the header stands for
// the part, whose data may be megabytes long.
void logMalformed(const std::string& reason, const Json& header) {
  twk::log("NSString JSONObject error: %@, Malformed Data: %@", reason, header.dump());
}

// A part's data as the page writes it: nothing but Base64's characters, so that the text
// between the quotes is the whole JSON string, with no escape to undo and no quote in it.
bool isPlainBase64(std::string_view text) {
  return text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") ==
         std::string_view::npos;
}

}  // namespace

bool TWKByteTransfers::isPart(const Json& entry) { return partHeader(entry) != nullptr; }

void TWKByteTransfers::decodePart(Json& entry) {
  if (!isPart(entry) || entry.size() != 2 || !entry[1].is_string()) return;
  if (auto bytes = twk::base64Decode(entry[1].get_ref<const std::string&>()))
    entry[1] = Json::binary(std::move(*bytes));
}

bool TWKByteTransfers::appendText(std::string_view text) {
  constexpr std::string_view kStart = R"([{"TWKType":"ArrayBufferPart",)";
  constexpr std::string_view kDataStart = R"(},")";
  constexpr std::string_view kEnd = R"("])";
  if (text.substr(0, kStart.size()) != kStart || text.size() < kStart.size() + kEnd.size()) return false;
  const auto headerEnd = text.find(kDataStart);
  if (headerEnd == std::string_view::npos || text.substr(text.size() - kEnd.size()) != kEnd) return false;
  const auto dataStart = headerEnd + kDataStart.size();
  if (dataStart > text.size() - kEnd.size()) return false;
  const auto data = text.substr(dataStart, text.size() - kEnd.size() - dataStart);
  if (!isPlainBase64(data)) return false;
  auto header = twk::decodeJson(text.substr(1, headerEnd));
  // The decoder keeps the last of a key given twice: the header is a part's only if its
  // type, read as a message's is, still says so.
  if (!header || !twk::isTypedMessage(*header, "ArrayBufferPart")) return false;
  const auto bytes = twk::base64Decode(data);
  add(*header, bytes ? &*bytes : nullptr);
  return true;
}

void TWKByteTransfers::append(Json part) {
  const bool decoded = part.size() == 2 && part[1].is_binary();
  // An entry isPart rejects would dereference null here. Data that decodePart left as text is
  // passed on as null, which spoils the transfer.
  add(*partHeader(part), decoded ? &part[1].get_binary() : nullptr);
}

void TWKByteTransfers::add(const Json& header, const Bytes* bytes) {
  const auto number = unsignedMember(header, "transfer");
  const auto byteLength = unsignedMember(header, "byteLength");
  if (!number || !byteLength) {
    logMalformed("a byte-buffer part without its transfer number and length", header);
    return;
  }
  auto [place, isNew] = transfers_.try_emplace(*number);
  Transfer& transfer = place->second;
  if (isNew) {
    transfer.byteLength = *byteLength;
    // Subtracting from the maximum avoids the overflow that adding a huge announced length could
    // cause; heldBytes_ never exceeds the maximum, so the difference cannot wrap.
    if (*byteLength > kMaximumHeldBytes - heldBytes_) {
      transfer.state = State::Refused;
      twk::log("Refused a byte buffer of %@ bytes from the page: unfinished transfers may hold at most %@ bytes",
               *byteLength, kMaximumHeldBytes);
      return;
    }
    // The whole length is charged with the first part, so later parts need no check against the
    // maximum.
    heldBytes_ += *byteLength;
    transfer.bytes.reserve(*byteLength);
  }
  if (transfer.state != State::Receiving) return;  // spoilt or refused already: said so then
  const char* problem = nullptr;
  if (!bytes) {
    problem = "a byte-buffer part whose data is not Base64";
  } else if (*byteLength != transfer.byteLength || bytes->size() > transfer.byteLength - transfer.bytes.size()) {
    problem = "a byte-buffer part beyond the length of its transfer";
  }
  if (problem) {
    logMalformed(problem, header);
    // Given back once: the new state keeps later parts and resolve from subtracting it again.
    heldBytes_ -= transfer.byteLength;
    transfer.state = State::Malformed;
    // Swapping with an empty buffer releases the memory, which clear() would keep as capacity.
    Bytes().swap(transfer.bytes);
    return;
  }
  transfer.bytes.insert(transfer.bytes.end(), bytes->begin(), bytes->end());
}

twk::Result<void, std::string> TWKByteTransfers::resolve(Json& arguments) {
  if (!arguments.is_array()) return {};
  std::optional<std::string> failure;
  for (auto& argument : arguments) {
    if (!twk::isTypedMessage(argument, "ArrayBufferTransfer")) continue;
    const auto number = unsignedMember(argument, "transfer");
    const auto byteLength = unsignedMember(argument, "byteLength");
    auto found = number ? transfers_.find(*number) : transfers_.end();
    if (found == transfers_.end()) {
      if (!failure) failure = "The byte buffer did not arrive.";
      continue;
    }
    Transfer transfer = std::move(found->second);
    transfers_.erase(found);
    if (transfer.state == State::Receiving) heldBytes_ -= transfer.byteLength;
    if (failure) continue;
    if (transfer.state == State::Refused) {
      failure = "The byte buffer was refused: unfinished transfers may hold at most " +
                std::to_string(kMaximumHeldBytes) + " bytes.";
    } else if (transfer.state == State::Malformed || !byteLength || *byteLength != transfer.byteLength ||
               transfer.bytes.size() != transfer.byteLength) {
      failure = "The byte buffer did not arrive whole.";
    } else {
      argument = Json::binary(std::move(transfer.bytes));
    }
  }
  if (failure) return std::move(*failure);
  return {};
}

void TWKByteTransfers::clear() {
  transfers_.clear();
  texts_.clear();
  heldBytes_ = 0;
}

bool TWKByteTransfers::isTextPart(const Json& entry) {
  return entry.is_array() && !entry.empty() && twk::isTypedMessage(entry.front(), "TextPart");
}

void TWKByteTransfers::dropText(TextTransfer& transfer, State state) {
  heldBytes_ -= transfer.counted;
  transfer.counted = 0;
  transfer.state = state;
  std::string().swap(transfer.text);
}

void TWKByteTransfers::appendTextPart(Json part) {
  std::optional<std::string_view> text;
  if (part.size() == 2 && part[1].is_string()) text = part[1].get_ref<const std::string&>();
  addText(part.front(), text);
}

bool TWKByteTransfers::appendTextPart(const Json& header, std::string_view text) {
  if (header.size() != 1 || !isTextPart(header)) return false;
  addText(header.front(), text);
  return true;
}

void TWKByteTransfers::addText(const Json& header, std::optional<std::string_view> data) {
  const auto number = unsignedMember(header, "transfer");
  const auto length = unsignedMember(header, "length");
  if (!number || !length) {
    logMalformed("a text part without its transfer number and length", header);
    return;
  }
  auto [place, isNew] = texts_.try_emplace(*number);
  TextTransfer& transfer = place->second;
  if (isNew) {
    transfer.length = *length;
    if (*length > kMaximumHeldBytes - heldBytes_) {
      transfer.state = State::Refused;
      twk::log("Refused a text of %@ characters from the page: unfinished transfers may hold at most %@ bytes", *length,
               kMaximumHeldBytes);
      return;
    }
    heldBytes_ += *length;
    transfer.counted = *length;
    transfer.text.reserve(*length);
  }
  if (transfer.state != State::Receiving) return;  // spoilt or refused already: said so then
  const std::size_t units = data ? twk::utf16Length(*data) : 0;
  const char* problem = nullptr;
  if (!data) {
    problem = "a text part whose data is not a text";
  } else if (*length != transfer.length || units > transfer.length - transfer.units) {
    problem = "a text part beyond the length of its transfer";
  }
  if (problem) {
    logMalformed(problem, header);
    dropText(transfer, State::Malformed);
    return;
  }
  transfer.text += *data;
  transfer.units += units;
  // Characters beyond U+007F take more than one byte: what the text holds is counted as it grows.
  if (transfer.text.size() > transfer.counted) {
    const std::size_t growth = transfer.text.size() - transfer.counted;
    if (growth > kMaximumHeldBytes - heldBytes_) {
      twk::log("Refused a text of %@ characters from the page: unfinished transfers may hold at most %@ bytes",
               transfer.length, kMaximumHeldBytes);
      dropText(transfer, State::Refused);
      return;
    }
    heldBytes_ += growth;
    transfer.counted = transfer.text.size();
  }
}

twk::Result<void, std::string> TWKByteTransfers::resolveTexts(Json& arguments) {
  if (!arguments.is_array()) return {};
  std::optional<std::string> failure;
  for (auto& argument : arguments) {
    if (!twk::isTypedMessage(argument, "TextTransfer")) continue;
    const auto number = unsignedMember(argument, "transfer");
    const auto length = unsignedMember(argument, "length");
    auto found = number ? texts_.find(*number) : texts_.end();
    if (found == texts_.end()) {
      if (!failure) failure = "The text did not arrive.";
      continue;
    }
    TextTransfer transfer = std::move(found->second);
    texts_.erase(found);
    heldBytes_ -= transfer.counted;
    if (failure) continue;
    if (transfer.state == State::Refused) {
      failure = "The text was refused: unfinished transfers may hold at most " + std::to_string(kMaximumHeldBytes) +
                " bytes.";
    } else if (transfer.state == State::Malformed || !length || *length != transfer.length ||
               transfer.units != transfer.length) {
      failure = "The text did not arrive whole.";
    } else {
      argument = std::move(transfer.text);
    }
  }
  if (failure) return std::move(*failure);
  return {};
}
