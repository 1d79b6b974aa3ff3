#include "host/testing/page_callbacks.hpp"

#include "host/command_delegate_impl.hpp"

namespace {

constexpr std::string_view kEvalPrefix =
    "if(typeof tanwick!=='undefined')try{tanwick.require('tanwick/exec').nativeEvalAndFetch(function(){";
constexpr std::string_view kEvalSuffix = "})}catch(e){console.log('exception nativeEvalAndFetch : '+e);};";

}  // namespace

std::ostream& operator<<(std::ostream& out, const TWKPageCallback& callback) {
  return out << "{'" << callback.callbackId << "', " << callback.status << ", " << callback.message.dump() << ", "
             << (callback.keepCallback ? "keep" : "once") << "}";
}

std::optional<TWKPageCallback> twk::callbackOf(const std::string& functionBody, const Json& arguments) {
  if (functionBody != TWKCommandDelegateImpl::callbackFunctionBody(arguments)) return std::nullopt;
  const auto keep = arguments.value("keepCallback", -1);
  if (keep != 0 && keep != 1) return std::nullopt;
  Json message = arguments.value("message", Json());
  // A dictionary written in its own order reads as the page would parse it.
  if (auto written = twk::writtenJsonText(message)) message = twk::decodeJson(*written).valueOr(Json());
  return TWKPageCallback{arguments.value("callbackId", std::string()), arguments.value("status", -1),
                         std::move(message), keep == 1};
}

std::optional<std::string> twk::unwrapEvalJs(std::string_view statement) {
  if (!statement.starts_with(kEvalPrefix) || !statement.ends_with(kEvalSuffix)) return std::nullopt;
  statement.remove_prefix(kEvalPrefix.size());
  statement.remove_suffix(kEvalSuffix.size());
  return std::string(statement);
}
