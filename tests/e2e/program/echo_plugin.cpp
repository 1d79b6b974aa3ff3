/*
 * Answers the page's calls by building a plug-in result and sending it through the command
 * delegate under the callback identifier the command carried. The action table ties the page's
 * action names to the methods. Most answers go out before the method returns; the repeated ones
 * come from background work, and the popover action sends none itself.
 */
#include "tests/e2e/program/echo_plugin.hpp"

#include "host/command_delegate.hpp"
#include "plugins/dialogs/date_picker_plugin.hpp"

const TWKActionTable& E2EEcho::actions() const {
  // Built once, on the first call, and shared by every instance.
  static const auto table = TWKActionTable::of<E2EEcho>({
      {"echo", &E2EEcho::echo},
      {"fail", &E2EEcho::fail},
      {"repeat", &E2EEcho::repeat},
      {"parts", &E2EEcho::parts},
      {"showDatePickerPopover", &E2EEcho::showDatePickerPopover},
  });
  return table;
}

void E2EEcho::echo(const TWKInvokedUrlCommand& command) {
  const auto value = command.argumentAtIndex(0);
  // Binary needs the array buffer result; anything else, a missing argument included, goes out as
  // an ordinary message.
  auto result = value && value->is_binary()
                    ? TWKPluginResult::resultWithStatusMessageAsArrayBuffer(TWKCommandStatusOK, value->get_binary())
                    : std::make_shared<TWKPluginResult>(TWKCommandStatusOK, value);
  commandDelegate()->sendPluginResult(result, command.callbackId());
}

void E2EEcho::fail(const TWKInvokedUrlCommand& command) {
  // Without a numeric status the answer is a plain error.
  const auto status = command.argumentAtIndex(0, Json(TWKCommandStatusError), TWKArgumentClass::Number);
  commandDelegate()->sendPluginResult(
      std::make_shared<TWKPluginResult>(status->get<unsigned>(), command.argumentAtIndex(1)), command.callbackId());
}

void E2EEcho::repeat(const TWKInvokedUrlCommand& command) {
  const int count = command.argumentAtIndex(0, Json(0), TWKArgumentClass::Number)->get<int>();
  auto delegate = commandDelegate();
  const auto callbackId = command.callbackId();
  // The captures are copies, because the work may outlive the command reference. A count of 2
  // sends 1, 2, "end"; a count of 0 sends only "end".
  delegate->runInBackground([delegate, callbackId, count] {
    for (int i = 1; i <= count; ++i) {
      auto result = TWKPluginResult::resultWithStatusMessageAsInt(TWKCommandStatusOK, i);
      result->setKeepCallbackAsBool(true);
      delegate->sendPluginResult(result, callbackId);
    }
    delegate->sendPluginResult(TWKPluginResult::resultWithStatusMessageAsString(TWKCommandStatusOK, "end"), callbackId);
  });
}

void E2EEcho::parts(const TWKInvokedUrlCommand& command) {
  // The defaults make a call without arguments answer with an empty text and no bytes.
  const auto bytes = command.argumentAtIndex(1, Json::binary({}), TWKArgumentClass::Data);
  commandDelegate()->sendPluginResult(
      TWKPluginResult::resultWithStatusMessageAsMultipart(
          TWKCommandStatusOK, Json::array({command.argumentAtIndex(0, Json("")).value(), *bytes})),
      command.callbackId());
}

void E2EEcho::showDatePickerPopover(const TWKInvokedUrlCommand& command) {
  // The cast gives null if the instance is missing or of another type, and then nothing is shown.
  auto picker = std::dynamic_pointer_cast<DatePicker>(commandDelegate()->getCommandInstance("DatePicker"));
  if (picker) picker->showForPad(*command.argumentAtIndex(0, Json::object(), TWKArgumentClass::Dictionary));
}
