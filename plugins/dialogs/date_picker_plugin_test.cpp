#include "plugins/dialogs/date_picker_plugin.hpp"

#include "host/testing/test_host.hpp"
#include "platform/foundation/comma_decimal_locale_testing.hpp"
#include "platform/foundation/log.hpp"
#include "platform/headless/headless_run_loop.hpp"
#include "platform/headless/headless_ui_backend.hpp"
#include "platform/headless/headless_web_backend.hpp"
#include "plugins/dialogs/date_picker_format.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace {

// 2024-05-01T10:30:00 in UTC, the zone the fixture sets.
constexpr double kMay1st2024At1030Utc = 1714559400;

// The device's time zone while it lives.
class TimeZone {
 public:
  // The old value is copied into a string before setenv, which may invalidate the pointer getenv
  // returned. The optional keeps "not set" apart from "set to an empty text", so the destructor
  // can restore either.
  explicit TimeZone(const char* zone) {
    if (const char* previous = std::getenv("TZ")) previous_ = previous;
    setenv("TZ", zone, 1);
    // Makes the C library take up the new TZ. The setting is process-wide, so objects of this
    // class have to end in the reverse order of their creation.
    tzset();
  }
  ~TimeZone() {
    if (previous_) {
      setenv("TZ", previous_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> previous_;
};

class DatePickerPluginTest : public testing::Test {
 protected:
  DatePickerPluginTest() {
    // The picker attaches its container to the web view's superview. Without this line every
    // showing would end at once in a cancellation.
    root->addSubview(host.engine()->engineWebView());
    picker = host.addPlugin<DatePicker>("DatePicker");
  }

  // Sends the command as the page would, so the action table is exercised too. A failing
  // ASSERT_TRUE leaves only this helper, not the test that called it.
  void show(Json options) {
    ASSERT_TRUE(host.send(Json::array({"DatePicker1", "DatePicker", "show", Json::array({std::move(options)})})));
    loop->runUntilIdle();
  }

  // Reads the same clock as the plugin, so the limits can be compared for exact equality as long
  // as the loop is not advanced in between.
  double present() const { return std::chrono::duration<double>(loop->date().time_since_epoch()).count(); }

  // Members are built in this order: the zone comes first and is restored last, and the run loop
  // and presenter are installed before the host is created.
  TimeZone utc{"UTC"};
  std::shared_ptr<twk::HeadlessRunLoop> loop = twk::HeadlessRunLoop::install();
  std::shared_ptr<twk::HeadlessWebUIPresenter> presenter = twk::HeadlessWebUIPresenter::install();
  twk::LogCapture log;
  TWKTestHost host;
  std::shared_ptr<twk::View> root = std::make_shared<twk::View>(twk::Rect{{0, 0}, {375, 667}});
  std::shared_ptr<DatePicker> picker;
};

TEST_F(DatePickerPluginTest, OptionsSetTheLimitsModeStepAndLocaleOfTheWheel) {
  const double now = present();
  const double jan1st2024 = 1704067200, dec31st2030 = 1924905600;
  struct Case {
    const char* name;
    Json options;
    std::optional<double> earliest, latest;
    twk::DatePickerMode mode;
    int step;
  };
  // clang-format off
  const std::vector<Case> cases{
      {"nothing allowed: the present moment only", Json::object(), now, now, twk::DatePickerMode::DateAndTime, 1},
      {"old and future dates", {{"allowOldDates", true}, {"allowFutureDates", 1}}, std::nullopt, std::nullopt,
       twk::DatePickerMode::DateAndTime, 1},
      {"old dates as false", {{"allowOldDates", false}, {"allowFutureDates", 0}}, now, now,
       twk::DatePickerMode::DateAndTime, 1},
      {"minDate wins over allowOldDates", {{"allowOldDates", true}, {"allowFutureDates", true},
                                            {"minDate", "2024-01-01T00:00:00Z"}},
       jan1st2024, std::nullopt, twk::DatePickerMode::DateAndTime, 1},
      {"maxDate wins over allowFutureDates", {{"allowFutureDates", true}, {"maxDate", "2030-12-31T00:00:00Z"}}, now,
       dec31st2030, twk::DatePickerMode::DateAndTime, 1},
      {"empty limits are no limits", {{"allowOldDates", 1}, {"allowFutureDates", 1}, {"minDate", ""}, {"maxDate", ""}},
       std::nullopt, std::nullopt, twk::DatePickerMode::DateAndTime, 1},
      {"a limit that is not a date is not applied", {{"allowOldDates", 1}, {"minDate", "yesterday"}}, std::nullopt, now,
       twk::DatePickerMode::DateAndTime, 1},
      {"min after max: only the latest", {{"minDate", "2030-12-31T00:00:00Z"}, {"maxDate", "2024-01-01T00:00:00Z"}},
       jan1st2024, jan1st2024, twk::DatePickerMode::DateAndTime, 1},
      {"date mode", {{"mode", "date"}, {"minuteInterval", 15}}, now, now, twk::DatePickerMode::Date, 15},
      {"time mode", {{"mode", "time"}, {"minuteInterval", 30}}, now, now, twk::DatePickerMode::Time, 30},
      {"any other mode", {{"mode", "datetime"}, {"minuteInterval", 7}}, now, now, twk::DatePickerMode::DateAndTime, 1},
      {"a negative step", {{"mode", 3}, {"minuteInterval", -5}}, now, now, twk::DatePickerMode::DateAndTime, 1},
      {"numbers past every integer", {{"allowOldDates", -1e70}, {"allowFutureDates", 1e70}, {"minuteInterval", 1e70}},
       std::nullopt, std::nullopt, twk::DatePickerMode::DateAndTime, 1},
      {"fractions below one allow nothing", {{"allowOldDates", -0.5}, {"allowFutureDates", 0.9}}, now, now,
       twk::DatePickerMode::DateAndTime, 1},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto fresh = std::make_shared<DatePicker>();
    fresh->initWithWebViewEngine(host.engine());
    fresh->showForPhone(c.options);
    const auto& wheel = *fresh->datePicker();
    EXPECT_EQ(wheel.minimumDate(), c.earliest);
    EXPECT_EQ(wheel.maximumDate(), c.latest);
    EXPECT_EQ(wheel.datePickerMode(), c.mode);
    EXPECT_EQ(wheel.minuteInterval(), c.step);
    fresh->datePickerContainer()->removeFromSuperview();
  }
}

TEST_F(DatePickerPluginTest, AStepThatDoesNotDivideTheHourIsLoggedAsGiven) {
  for (double minutes : {7.0, -5.0, 1e70, -1e70}) {
    auto fresh = std::make_shared<DatePicker>();
    fresh->initWithWebViewEngine(host.engine());
    fresh->showForPhone({{"minuteInterval", minutes}});
    fresh->datePickerContainer()->removeFromSuperview();
  }
  std::vector<std::string> said;
  for (const auto& line : log.lines())
    if (line.starts_with("DatePicker:")) said.push_back(line);
  EXPECT_EQ(said, (std::vector<std::string>{
                      "DatePicker: a minute interval of 7 does not divide the hour; the wheel steps by 1 minute.",
                      "DatePicker: a minute interval of -5 does not divide the hour; the wheel steps by 1 minute.",
                      "DatePicker: a minute interval of 1e+70 does not divide the hour; the wheel steps by 1 minute.",
                      "DatePicker: a minute interval of -1e+70 does not divide the hour; the wheel steps by 1 minute.",
                  }));
}

TEST_F(DatePickerPluginTest, APopoverArrowDirectionOutsideTheMaskIsHeldAtItsEnds) {
  auto ui = twk::HeadlessUIBackend::install();
  const struct {
    double given;
    unsigned directions;
  } cases[] = {
      {4.9, twk::PopoverArrowDirectionLeft}, {-1, 0}, {-1e70, 0}, {1e70, std::numeric_limits<unsigned>::max()}};
  for (const auto& c : cases) {
    picker->showForPad({{"popoverArrowDirection", c.given}});
    ASSERT_TRUE(picker->datePickerPopover());
    EXPECT_EQ(picker->datePickerPopover()->permittedArrowDirections(), c.directions) << c.given;
  }
}

TEST_F(DatePickerPluginTest, TheGivenDateIsShownEvenOutsideTheLimitsButAPersonStaysInside) {
  show({{"date", "2024-05-01T10:30:00Z"}, {"locale", "de_DE"}});
  // The reference stays good across the second show, because the sheet reuses its wheel; a popover
  // would have replaced it.
  auto& wheel = *picker->datePicker();
  EXPECT_EQ(wheel.date(), kMay1st2024At1030Utc);
  EXPECT_EQ(wheel.locale(), "de_DE");
  // No old or future dates are allowed here, so both limits are the present and any change a
  // person makes ends there.
  wheel.changeDateByUser(kMay1st2024At1030Utc + 3600);
  EXPECT_EQ(wheel.date(), present()) << "only the present moment is selectable";

  // Both limits are lifted this time, so the date that stays is the one the wheel already had, not
  // one forced by a limit.
  show({{"date", "not a date"}, {"allowOldDates", 1}, {"allowFutureDates", 1}, {"locale", ""}});
  EXPECT_EQ(wheel.date(), present()) << "a date that does not parse keeps the wheel's date";
  EXPECT_EQ(wheel.locale(), "de_DE") << "an empty locale is not applied";
  // The same date in 2024 that lay outside the limits before is now accepted unchanged.
  wheel.changeDateByUser(kMay1st2024At1030Utc);
  EXPECT_EQ(wheel.date(), kMay1st2024At1030Utc);
}

TEST_F(DatePickerPluginTest, ButtonsTakeTheirLabelsAndColours) {
  // "blue" loses its first character and then stops at the "l", which is no hexadecimal digit.
  // With no digits read, the colour is black.
  show({{"doneButtonLabel", "Fertig"}, {"doneButtonColor", "#007AFF"}, {"cancelButtonColor", "blue"}});
  EXPECT_EQ(picker->doneButton()->title(), "Fertig");
  // 007AFF splits into 00, 7A and FF, that is 0, 122 and 255 out of 255.
  EXPECT_EQ(picker->doneButton()->tintColor(), (twk::Color{0, 122 / 255.0, 1, 1}));
  EXPECT_EQ(picker->cancelButton()->title(), std::nullopt);
  EXPECT_EQ(picker->cancelButton()->tintColor(), twk::Color::black());

  // Short, prefixed and overlong numbers: "#12" fills just the lowest byte and so is a dark blue,
  // while the twelve digits of the last text are capped at the largest value, whose three colour
  // bytes are all FF, giving white.
  const struct {
    const char* text;
    twk::Color color;
  } colors[] = {{"#FF0000", {1, 0, 0, 1}},    {"#00ff00", {0, 1, 0, 1}},      {"#12", {0, 0, 0x12 / 255.0, 1}},
                {"#0x0000FF", {0, 0, 1, 1}},  {"", twk::Color::black()},      {"#", twk::Color::black()},
                {"#zz", twk::Color::black()}, {"#123456789ABC", {1, 1, 1, 1}}};
  for (const auto& c : colors) EXPECT_EQ(datePickerColorFromHexString(c.text), c.color) << c.text;
}

TEST_F(DatePickerPluginTest, ThePanelSlidesUpOverTheDimmedPageAndDoneReportsTheDate) {
  show({{"date", "2024-05-01T10:30:00Z"}, {"allowOldDates", 1}});
  auto container = picker->datePickerContainer();
  auto panel = picker->datePickerComponentsContainer();
  ASSERT_EQ(container->superview(), root);
  EXPECT_EQ(container->frame(), (twk::Rect{{0, 0}, {375, 667}}));
  EXPECT_TRUE(log.contains("375.00"));
  EXPECT_TRUE(log.contains("667.00"));
  const twk::Rect shown = panel->frame();
  EXPECT_EQ(shown.origin.y + shown.size.height, 667) << "at the bottom";
  EXPECT_EQ(shown.size.width, 375);
  EXPECT_EQ(panel->presentationFrame().origin.y, 667) << "starts below the window";
  EXPECT_EQ(container->presentationBackgroundColor(), (twk::Color{0, 0, 0, 0}));
  loop->advance(0.15);
  EXPECT_GT(panel->presentationFrame().origin.y, shown.origin.y);
  EXPECT_LT(panel->presentationFrame().origin.y, 667);
  loop->advance(0.2);
  EXPECT_EQ(panel->presentationFrame(), shown);
  EXPECT_EQ(container->presentationBackgroundColor(), (twk::Color{0, 0, 0, 0.4}));
  EXPECT_EQ(presenter->panels(), std::vector<std::string>{"DatePicker"});

  struct KeyboardWatch : twk::ViewBacking {
    void viewDidChange(twk::View&, twk::ViewProperty) override {}
    bool releaseKeyboard() override { return ++releases > 0; }
    int releases = 0;
  };
  auto keyboard = std::make_shared<KeyboardWatch>();
  picker->datePicker()->setBacking(keyboard);
  picker->doneButton()->sendAction();
  loop->runUntilIdle();
  EXPECT_EQ(host.engine()->evaluatedScripts(),
            std::vector<std::string>{R"(datePicker._dateSelected("1714559400.000000");)"});
  EXPECT_EQ(container->superview(), root) << "slides down first";
  EXPECT_EQ(keyboard->releases, 1) << "the wheel gives up the keyboard as the slide starts";
  loop->advance(0.35);
  EXPECT_EQ(container->superview(), nullptr);
  EXPECT_TRUE(host.callbacks().empty()) << "nothing through the callback";
}

TEST_F(DatePickerPluginTest, CancelLogsAndReportsTheCancellation) {
  show(Json::object());
  loop->advance(0.35);
  // Pressed after the slide up has ended, so one more advance covers the whole slide down.
  picker->cancelButton()->sendAction();
  loop->advance(0.35);
  EXPECT_EQ(host.engine()->evaluatedScripts(), std::vector<std::string>{"datePicker._dateSelectionCanceled();"});
  EXPECT_TRUE(log.contains("JS Cancel is going to be executed"));
  EXPECT_EQ(picker->datePickerContainer()->superview(), nullptr);
}

TEST_F(DatePickerPluginTest, ShowingTwiceShowsOnePanelWithTheSecondOptions) {
  show({{"mode", "date"}});
  // The second showing comes while the first still awaits its answer: the options are applied
  // again, but no second panel is announced to the presenter.
  show({{"mode", "time"}, {"doneButtonLabel", "OK"}});
  EXPECT_EQ(root->subviews().size(), 2u) << "the page and one panel";
  EXPECT_EQ(picker->datePicker()->datePickerMode(), twk::DatePickerMode::Time);
  EXPECT_EQ(presenter->panels().size(), 1u) << "one panel waits for one answer";

  // Shown again while it slides down: the end of that slide leaves it in place.
  picker->cancelButton()->sendAction();
  // A third of the way through the slide down, so its completion is still to come when the panel
  // is shown again.
  loop->advance(0.1);
  show(Json::object());
  // Long enough for both slides to finish. The earlier one finds a newer showing count and leaves
  // the container where it is.
  loop->advance(1);
  EXPECT_EQ(picker->datePickerContainer()->superview(), root);
}

TEST_F(DatePickerPluginTest, AScriptedAnswerSetsTheDateAndPressesItsButton) {
  show({{"allowOldDates", 1}, {"allowFutureDates", 1}, {"doneButtonLabel", "Fertig"}});
  // The button is matched by its current label. Both limits are open, so the date in 2027 is
  // reported as given.
  ASSERT_TRUE(presenter->answerPanel({{"button", "Fertig"}, {"date", "2027-03-01T09:30:00Z"}}));
  // The answer has ended the wait, so the next show presents a new panel for the next answer; the
  // advance lets the slide down finish first.
  loop->advance(0.35);
  show({{"allowOldDates", 1}, {"maxDate", "2024-05-01T10:30:00Z"}});
  // No label is set this time, yet "Done" still counts. The date lies after maxDate, so the wheel
  // stops at 2024-05-01T10:30, which is the 1714559400 expected below.
  ASSERT_TRUE(presenter->answerPanel({{"button", "Done"}, {"date", "2027-03-01T09:30:00Z"}}));
  loop->advance(0.35);
  show(Json::object());
  ASSERT_TRUE(presenter->answerPanel(nullptr));  // an answer file that has run out
  loop->advance(0.35);
  EXPECT_EQ(host.engine()->evaluatedScripts(), (std::vector<std::string>{
                                                   R"(datePicker._dateSelected("1803893400.000000");)",
                                                   R"(datePicker._dateSelected("1714559400.000000");)",
                                                   "datePicker._dateSelectionCanceled();",
                                               }));
}

TEST_F(DatePickerPluginTest, WithoutAPageToShowItOverThePageHearsACancellation) {
  // Without a superview the web view gives the picker nowhere to attach its container.
  host.engine()->engineWebView()->removeFromSuperview();
  show(Json::object());
  // The cancellation is sent during the show itself, with no button pressed and no time advanced.
  EXPECT_EQ(host.engine()->evaluatedScripts(), std::vector<std::string>{"datePicker._dateSelectionCanceled();"});
}

TEST(DatePickerFormat, DateTextsAreTheDevicesLocalTimeAcrossADaylightSavingChange) {
  // Clocks in this zone go from 02:00 to 03:00 on 31 March 2024 and from 03:00 back to 02:00 on 27
  // October. In March, 01:30 and 03:30 are therefore just 3600 seconds apart, and in October 01:30
  // and 04:00 are 12600.
  TimeZone berlin("Europe/Berlin");
  const struct {
    const char* text;
    std::optional<double> seconds;
    // clang-format off
  } cases[] = {
      {"2024-03-31T01:30:00Z", 1711845000},  // winter time, UTC+1
      {"2024-03-31T03:30:00Z", 1711848600},  // summer time, UTC+2: an hour later on the clock, the same in seconds
      {"2024-03-31T02:30:00Z", 1711848600},  // skipped by the change: read as 03:30
      {"2024-10-27T01:30:00Z", 1729985400},
      {"2024-10-27T04:00:00Z", 1729998000},  // winter time again
      {"2024-07-01T12:00:00Z", 1719828000},
      {"2024-02-29T00:00:00Z", 1709161200},
      {"2023-02-29T00:00:00Z", std::nullopt},
      {"2024-13-01T00:00:00Z", std::nullopt},
      {"2024-05-01T24:00:00Z", std::nullopt},
      {"2024-05-01 10:30:00Z", std::nullopt},
      {"2024-05-01T10:30:00", std::nullopt},
      {"2024-05-01T10:30:00+02:00", std::nullopt},
      {"", std::nullopt},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(datePickerDateFromString(c.text), c.seconds) << c.text;

  // The six decimals are written for whole seconds too, and a fraction is kept.
  EXPECT_EQ(datePickerDateSelectedStatement(1711845000), R"(datePicker._dateSelected("1711845000.000000");)");
  EXPECT_EQ(datePickerDateSelectedStatement(1711845000.25), R"(datePicker._dateSelected("1711845000.250000");)");
}

TEST(DatePickerFormat, TheDateStatementIsWrittenTheSameUnderAUserLocaleWithADecimalComma) {
  twk::testing::CommaDecimalLocale commaDecimal;
  if (!commaDecimal.active()) GTEST_SKIP() << twk::testing::CommaDecimalLocale::kMissing;
  EXPECT_EQ(datePickerDateSelectedStatement(1748864730), R"(datePicker._dateSelected("1748864730.000000");)");
  EXPECT_EQ(datePickerDateSelectedStatement(1748864730.5), R"(datePicker._dateSelected("1748864730.500000");)");
}

}  // namespace

TEST_F(DatePickerPluginTest, ThePopoverPointsAtThePagePointAndReportsEveryChangeAndItsClosing) {
  // Installed before the popover is shown, so that shownPopovers records it.
  auto ui = twk::HeadlessUIBackend::install();
  picker->showForPad({{"x", 120},
                      {"y", 80},
                      {"popoverArrowDirection", 2},
                      {"mode", "date"},
                      {"allowOldDates", 1},
                      {"date", "2024-05-01T10:30:00Z"}});
  auto popover = picker->datePickerPopover();
  ASSERT_TRUE(popover);
  ASSERT_EQ(ui->shownPopovers, std::vector<std::shared_ptr<twk::PopoverController>>{popover});
  EXPECT_EQ(popover->anchorView(), root) << "the page's superview";
  EXPECT_EQ(popover->anchorRect(), (twk::Rect{{120, 80}, {1, 1}}));
  // The 2 in the options arrives as the bit for an arrow pointing down.
  EXPECT_EQ(popover->permittedArrowDirections(), twk::PopoverArrowDirectionDown);
  EXPECT_EQ(popover->popoverContentSize(), (twk::Size{320, 216}));
  ASSERT_TRUE(picker->datePicker()->isDescendantOf(*popover->contentView())) << "a wheel of its own";
  EXPECT_EQ(picker->datePicker()->datePickerMode(), twk::DatePickerMode::Date);

  // One day earlier, which allowOldDates permits. This gives the first statement, 1714559400 -
  // 86400 = 1714473000.
  picker->datePicker()->changeDateByUser(kMay1st2024At1030Utc - 86400);
  picker->datePicker()->changeDateByUser(present() + 86400);  // the latest date is now
  // The closing reports the date once more although it has not changed, so the latest date is
  // expected twice. Setting the initial date from the options reported nothing.
  popover->dismissedByPerson();
  loop->runUntilIdle();
  EXPECT_TRUE(ui->shownPopovers.empty());
  const std::string latest = datePickerDateSelectedStatement(present());
  EXPECT_EQ(host.engine()->evaluatedScripts(),
            (std::vector<std::string>{R"(datePicker._dateSelected("1714473000.000000");)", latest, latest}));

  // Closed by the program (a new popover in its place), nothing more is reported; the sheet
  // shown afterwards uses the wheel the popover brought.
  picker->showForPad({{"x", 1}, {"y", 1}});
  // Showing a second popover closes the first one from the program, which leaves a single popover
  // on screen.
  picker->showForPad({{"x", 2}, {"y", 2}});
  EXPECT_EQ(ui->shownPopovers.size(), 1u);
  show({{"allowOldDates", 1}, {"date", "2024-05-01T10:30:00Z"}});
  loop->advance(0.35);
  // This is the picker's first sheet, so its views are created now, and datePicker() returns the
  // wheel inside the panel.
  EXPECT_TRUE(picker->datePicker()->isDescendantOf(*picker->datePickerComponentsContainer()));
  picker->doneButton()->sendAction();
  loop->runUntilIdle();
  EXPECT_EQ(host.engine()->evaluatedScripts().back(), R"(datePicker._dateSelected("1714559400.000000");)");
  // Three statements from the first popover and one from Done: neither replacing a popover nor
  // showing the sheet added any.
  EXPECT_EQ(host.engine()->evaluatedScripts().size(), 4u);
}
