// The date picker's options and its scripted answer: the dates the page writes read back
// as the same wall time (or the hour after one that summer time skips), the wheel the
// options set up is consistent (limits in order, a step that divides the hour, opaque
// button colours), and what the page hears is the wheel's date or a cancel. The
// input is the options' JSON text, a line break, and the answer's JSON text.
#include "host/testing/test_host.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "platform/headless/headless_ui_backend.hpp"
#include "platform/headless/headless_web_backend.hpp"
#include "plugins/dialogs/date_picker_format.hpp"
#include "plugins/dialogs/date_picker_plugin.hpp"
#include "tests/fuzz/fuzz_support.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

std::string dateText(std::time_t seconds, bool local) {
  std::tm fields{};
  if (local ? !localtime_r(&seconds, &fields) : !gmtime_r(&seconds, &fields)) return "(no date)";
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", fields.tm_year + 1900, fields.tm_mon + 1,
                fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
  return text;
}

// A date text the picker accepts names a wall time it reads back, or one that summer
// time skips, read as the hour after it.
void requireDateTextReadsBack(const std::string& text) {
  const auto date = datePickerDateFromString(text);
  if (!date) return;
  twk::fuzz::require(std::isfinite(*date) && *date == std::floor(*date), "a date is a whole second", text);
  const auto seconds = static_cast<std::time_t>(*date);
  const std::string reread = dateText(seconds, true);
  if (reread == text) return;
  std::tm wall{};
  wall.tm_year = std::stoi(text.substr(0, 4)) - 1900;
  wall.tm_mon = std::stoi(text.substr(5, 2)) - 1;
  wall.tm_mday = std::stoi(text.substr(8, 2));
  wall.tm_hour = std::stoi(text.substr(11, 2));
  wall.tm_min = std::stoi(text.substr(14, 2));
  wall.tm_sec = std::stoi(text.substr(17, 2));
  twk::fuzz::require(reread == dateText(timegm(&wall) + 3600, false),
                     "a date text reads back as its wall time, or the hour after a skipped one",
                     text + " -> " + reread);
}

struct Fixture {
  std::shared_ptr<twk::HeadlessRunLoop> loop = twk::HeadlessRunLoop::install();
  std::shared_ptr<twk::HeadlessUIBackend> ui = twk::HeadlessUIBackend::install();
  std::shared_ptr<twk::HeadlessWebUIPresenter> presenter = twk::HeadlessWebUIPresenter::install();
  TWKTestHost host;
  std::shared_ptr<twk::View> root = std::make_shared<twk::View>(twk::Rect{{0, 0}, {375, 667}});
  std::shared_ptr<DatePicker> picker;

  Fixture() {
    root->addSubview(host.engine()->engineWebView());
    picker = host.addPlugin<DatePicker>("DatePicker");
  }
};

bool isOpaqueInRange(const twk::Color& color) {
  for (double channel : {color.red, color.green, color.blue})
    if (!(channel >= 0 && channel <= 1)) return false;
  return color.alpha == 1;
}

std::optional<double> dateOption(const Json& options, const char* key) {
  auto value = options.find(key);
  if (value == options.end() || !value->is_string()) return std::nullopt;
  return datePickerDateFromString(value->get<std::string>());
}

void requireWheelFollowsOptions(const Fixture& fixture, const Json& options, const std::string& story) {
  const auto& wheel = *fixture.picker->datePicker();
  const auto& earliest = wheel.minimumDate();
  const auto& latest = wheel.maximumDate();
  twk::fuzz::require(!earliest || !latest || *earliest <= *latest, "the earliest date is not after the latest", story);
  const auto latestAsked = dateOption(options, "maxDate");
  if (latestAsked) twk::fuzz::require(latest == latestAsked, "the latest date is the one asked", story);
  // Crossing limits leave only the latest date.
  if (const auto earliestAsked = dateOption(options, "minDate");
      earliestAsked && (!latest || *earliestAsked <= *latest))
    twk::fuzz::require(earliest == earliestAsked, "the earliest date is the one asked", story);
  if (const auto date = dateOption(options, "date"))
    twk::fuzz::require(wheel.date() == *date, "the date is the one asked", story);
  const int step = wheel.minuteInterval();
  twk::fuzz::require(step >= 1 && step <= 30 && 60 % step == 0, "the wheel's step divides the hour", story);
  twk::fuzz::require(isOpaqueInRange(fixture.picker->cancelButton()->tintColor()) &&
                         isOpaqueInRange(fixture.picker->doneButton()->tintColor()),
                     "button colours are opaque and in range", story);
}

// The page hears one outcome: the wheel's date, or a cancel.
void requireOutcome(const Fixture& fixture, const std::string& story) {
  const auto scripts = fixture.host.engine()->evaluatedScripts();
  twk::fuzz::require(!scripts.empty(), "an answered picker tells the page its outcome", story);
  const std::string& last = scripts.back();
  if (last == kDatePickerCanceledStatement) return;
  const auto& wheel = *fixture.picker->datePicker();
  twk::fuzz::require(last == datePickerDateSelectedStatement(wheel.date()), "the page hears the wheel's date",
                     story + " -> " + last);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  twk::fuzz::silenceLog();
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\n');
  auto options = twk::decodeJson(input.substr(0, cut));
  auto answer = cut == std::string::npos ? twk::Result<Json, twk::JsonDecodeError>(Json::object())
                                         : twk::decodeJson(input.substr(cut + 1));

  requireDateTextReadsBack(input);
  if (!options || !answer) return 0;
  for (const Json* texts : {&*options, &*answer}) {
    if (!texts->is_object()) continue;
    for (const char* key : {"date", "minDate", "maxDate"})
      if (auto text = texts->find(key); text != texts->end() && text->is_string()) requireDateTextReadsBack(*text);
  }
  const Json arguments = Json::array({*options});
  fixture.host.engine()->clearRecords();
  fixture.host.send(Json::array({"DatePicker1", "DatePicker", "show", arguments}));
  fixture.loop->runUntilIdle();
  if (options->is_object()) requireWheelFollowsOptions(fixture, *options, input);

  // Every showing is answered, so the next input starts from a picker that waits for none.
  if (!fixture.presenter->answerPanel(*answer)) return 0;
  fixture.loop->runUntilIdle();
  requireOutcome(fixture, input);
  fixture.loop->advance(1);  // the panel slides away
  return 0;
}
