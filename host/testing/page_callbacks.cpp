#include "host/testing/page_callbacks.hpp"

namespace {

constexpr std::string_view kCallbackPrefix = "tanwick.require('tanwick/exec').nativeCallback('";
constexpr std::string_view kEvalPrefix =
    "if(window.tanwick)try{tanwick.require('tanwick/exec').nativeEvalAndFetch(function(){";
constexpr std::string_view kEvalSuffix = "})}catch(e){console.log('exception nativeEvalAndFetch : '+e);};";

}  // namespace

std::ostream& operator<<(std::ostream& out, const TWKPageCallback& callback) {
  return out << "{'" << callback.callbackId << "', " << callback.status << ", " << callback.message.dump() << ", "
             << (callback.keepCallback ? "keep" : "once") << "}";
}

std::optional<TWKPageCallback> twkParseCallbackStatement(std::string_view statement) {
  if (!statement.starts_with(kCallbackPrefix)) return std::nullopt;
  statement.remove_prefix(kCallbackPrefix.size());

  const auto idEnd = statement.find("',");
  if (idEnd == std::string_view::npos) return std::nullopt;
  TWKPageCallback callback;
  callback.callbackId = std::string(statement.substr(0, idEnd));
  statement.remove_prefix(idEnd + 2);

  const auto statusEnd = statement.find(',');
  if (statusEnd == std::string_view::npos || statusEnd == 0) return std::nullopt;
  try {
    size_t used = 0;
    callback.status = std::stoi(std::string(statement.substr(0, statusEnd)), &used);
    if (used != statusEnd) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  statement.remove_prefix(statusEnd + 1);

  // What is left: <message>,<keep>, 0)
  constexpr std::string_view kTail = ", 0)";
  if (statement.size() < kTail.size() + 2 || !statement.ends_with(kTail)) return std::nullopt;
  const char keep = statement[statement.size() - kTail.size() - 1];
  if (statement[statement.size() - kTail.size() - 2] != ',' || (keep != '0' && keep != '1')) return std::nullopt;
  callback.keepCallback = keep == '1';
  callback.message = Json::parse(statement.substr(0, statement.size() - kTail.size() - 2), nullptr, false);
  if (callback.message.is_discarded()) return std::nullopt;
  return callback;
}

std::optional<std::string> twkUnwrapEvalJs(std::string_view statement) {
  if (!statement.starts_with(kEvalPrefix) || !statement.ends_with(kEvalSuffix)) return std::nullopt;
  statement.remove_prefix(kEvalPrefix.size());
  statement.remove_suffix(kEvalSuffix.size());
  return std::string(statement);
}
