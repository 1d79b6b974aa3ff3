#include "plugins/dialogs/date_picker_plugin.hpp"

#include "platform/foundation/log.hpp"
#include "platform/foundation/run_loop.hpp"
#include "platform/ui/animation.hpp"
#include "platform/web/web_ui_presenter.hpp"
#include "plugins/dialogs/date_picker_format.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace {

constexpr double kSlideSeconds = 0.3;
constexpr double kDimmedAlpha = 0.4;
// The panel: a bar with the two buttons over the wheel.
constexpr double kButtonBarHeight = 44;
constexpr double kWheelHeight = 216;
constexpr double kButtonWidth = 100;
constexpr double kButtonMargin = 8;
constexpr twk::Size kPopoverContentSize{320, 216};
// The size the views are built at; they follow the page's size from their first showing.
constexpr twk::Size kBuildSize{320, 480};

twk::Color dimmed(double alpha) { return {0, 0, 0, alpha}; }

// The present comes from the run loop's clock, not straight from the system, so a run loop
// installed by a test also decides the default limits.
double now() {
  using namespace std::chrono;
  return duration<double>(twk::mainRunLoop().date().time_since_epoch()).count();
}

// "allowOldDates" and its sibling: a number or a boolean, read as an integer (compared
// before any conversion, which a number past every integer would make undefined).
bool isNonZero(const Json& options, const char* key) {
  auto value = options.find(key);
  if (value == options.end()) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return std::abs(value->get<double>()) >= 1;
  return false;
}

// A value of another type is treated like a missing one, so callers have a single case to handle.
std::optional<std::string> textOption(const Json& options, const char* key) {
  auto value = options.find(key);
  if (value == options.end() || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// A date option that is present and not empty, when it is a date text; a text that is
// not one is logged and leaves the setting as it was.
std::optional<double> dateOption(const Json& options, const char* key) {
  auto text = textOption(options, key);
  if (!text || text->empty()) return std::nullopt;
  auto date = datePickerDateFromString(*text);
  if (!date) twk::log("DatePicker: '%@' of %@ is not a date; it is not applied.", *text, key);
  return date;
}

// Moves a frame down by its own height: a panel at y 407 that is 260 high goes to 667, just below
// a window of that height.
twk::Rect shiftedDown(twk::Rect frame) {
  frame.origin.y += frame.size.height;
  return frame;
}

double numberOption(const Json& options, const char* key) {
  auto value = options.find(key);
  return value != options.end() && value->is_number() ? value->get<double>() : 0;
}

void updateButton(twk::Button& button, const Json& options, const char* labelKey, const char* colorKey) {
  // A missing label sets an absent title and a missing colour gives black, so nothing of an
  // earlier showing's labels or colours stays on the reused buttons.
  button.setTitle(textOption(options, labelKey));
  button.setTintColor(datePickerColorFromHexString(textOption(options, colorKey).value_or("")));
}

}  // namespace

const TWKActionTable& DatePicker::actions() const {
  static const auto table = TWKActionTable::of<DatePicker>({{"show", &DatePicker::show}});
  return table;
}

void DatePicker::show(const TWKInvokedUrlCommand& command) {
  showForPhone(*command.argumentAtIndex(0, Json::object(), TWKArgumentClass::Dictionary));
}

void DatePicker::createViews() {
  using namespace twk;
  const double width = kBuildSize.width, height = kBuildSize.height;
  const double panelHeight = kButtonBarHeight + kWheelHeight;
  datePickerContainer_ = std::make_shared<View>(Rect{{0, 0}, kBuildSize});
  datePickerContainer_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  datePickerContainer_->setBackgroundColor(dimmed(kDimmedAlpha));

  // At the build size the panel is 44 + 216 = 260 high and starts at y 220. Its flexible top
  // margin lets it keep that height and follow the bottom edge when the container takes the page's
  // size.
  datePickerComponentsContainer_ = std::make_shared<View>(Rect{{0, height - panelHeight}, {width, panelHeight}});
  datePickerComponentsContainer_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
  datePickerComponentsContainer_->setBackgroundColor(Color::white());
  datePickerContainer_->addSubview(datePickerComponentsContainer_);

  cancelButton_ = std::make_shared<Button>(Rect{{kButtonMargin, 0}, {kButtonWidth, kButtonBarHeight}});
  cancelButton_->setAutoresizingMask(AutoresizingFlexibleRightMargin);
  doneButton_ =
      std::make_shared<Button>(Rect{{width - kButtonWidth - kButtonMargin, 0}, {kButtonWidth, kButtonBarHeight}});
  // The flexible left margin keeps the button at the right edge when the panel grows wider than
  // the 320 points it is built at.
  doneButton_->setAutoresizingMask(AutoresizingFlexibleLeftMargin);
  datePickerComponentsContainer_->addSubview(cancelButton_);
  datePickerComponentsContainer_->addSubview(doneButton_);
  datePicker_ = std::make_shared<twk::DatePicker>();
  datePicker_->setDate(now());
  placeWheelInPanel();

  // The plugin owns the buttons and the buttons own these closures, so a shared_ptr in here would
  // form a cycle that keeps both alive. weak_from_this is empty unless a shared_ptr already owns
  // the plugin, and the buttons would then do nothing.
  std::weak_ptr<TWKPlugin> weakSelf = weak_from_this();
  cancelButton_->setTarget([weakSelf] {
    if (auto self = std::static_pointer_cast<DatePicker>(weakSelf.lock())) self->cancelAction();
  });
  doneButton_->setTarget([weakSelf] {
    if (auto self = std::static_pointer_cast<DatePicker>(weakSelf.lock())) self->doneAction();
  });
}

void DatePicker::placeWheelInPanel() {
  // The wheel in the panel can differ from datePicker_ once createPopover has replaced the latter;
  // if they are the same, there is nothing to move.
  if (datePicker_->superview() == datePickerComponentsContainer_) return;
  for (const auto& view : datePickerComponentsContainer_->subviews()) {
    if (std::dynamic_pointer_cast<twk::DatePicker>(view)) {
      // The search ends at the removal, so it does not go on over a list that has just changed.
      // One removal is enough, because a wheel enters the panel only through this method, which
      // takes the previous one out first.
      view->removeFromSuperview();
      break;
    }
  }
  // The wheel sits below the 44 points of the button bar and takes the panel's present width;
  // later width changes reach it through its autoresizing mask.
  datePicker_->setFrame({{0, kButtonBarHeight}, {datePickerComponentsContainer_->frame().size.width, kWheelHeight}});
  datePicker_->setAutoresizingMask(twk::AutoresizingFlexibleWidth);
  datePickerComponentsContainer_->addSubview(datePicker_);
}

void DatePicker::showForPhone(const Json& options) {
  if (datePickerContainer_) {
    datePickerContainer_->setBackgroundColor(dimmed(kDimmedAlpha));
    placeWheelInPanel();
  } else {
    createViews();
  }
  // These three dereference the wheel and the buttons, so they have to come after createViews.
  updateDatePicker(options);
  updateCancelButton(options);
  updateDoneButton(options);

  // Taken down before the page is looked up, so that the early return below leaves no earlier
  // panel on screen.
  datePickerContainer_->removeFromSuperview();
  auto page = webView();
  auto superview = page ? page->superview() : nullptr;
  if (!superview) {
    // Nowhere to show it: the page hears that nothing was chosen rather than waiting.
    twk::log("DatePicker: there is no page to show the date picker over.");
    jsCancel();
    return;
  }
  const twk::Size size = superview->frame().size;
  twk::log("%.2f", size.width);
  twk::log("%.2f", size.height);
  // The container takes its final size before the panel's frame is read below. On a first showing
  // in a window 667 high, the panel's top moves from 220 to 407.
  datePickerContainer_->setFrame({{0, 0}, size});
  superview->addSubview(datePickerContainer_);
  datePickerContainer_->layoutIfNeeded();
  // Counted as soon as the container is back in place, so that a slide-down still running from an
  // earlier hide finds a different number at its end and does not remove it.
  ++showings_;

  const twk::Rect panelFrame = datePickerComponentsContainer_->frame();
  // Values set outside animate are where the slide starts, and those set in its block are where it
  // ends: the panel rises by its own height while the dimming goes from 0 to 0.4.
  datePickerComponentsContainer_->setFrame(shiftedDown(panelFrame));
  datePickerContainer_->setBackgroundColor(dimmed(0));
  // The closure gets its own shared pointers, so the views last as long as the animation needs
  // them, even if the plugin goes away.
  auto panel = datePickerComponentsContainer_;
  auto container = datePickerContainer_;
  twk::animate(kSlideSeconds, [panel, container, panelFrame] {
    panel->setFrame(panelFrame);
    container->setBackgroundColor(dimmed(kDimmedAlpha));
  });

  // One panel on screen waits for one answer, however often it is shown again meanwhile.
  if (awaitingAnswer_) return;
  awaitingAnswer_ = true;
  std::weak_ptr<TWKPlugin> weakSelf = weak_from_this();
  twk::webUIPresenter().presentPanel("DatePicker", [weakSelf](const Json& answer) {
    if (auto self = std::static_pointer_cast<DatePicker>(weakSelf.lock())) self->answerFromScript(answer);
  });
}

std::shared_ptr<twk::PopoverController> DatePicker::createPopover(const Json& options) {
  auto content = std::make_shared<twk::View>(twk::Rect{{0, 0}, kPopoverContentSize});
  content->setBackgroundColor(twk::Color::white());
  // Each popover has a wheel of its own, which becomes the wheel the date is read from.
  datePicker_ = std::make_shared<twk::DatePicker>(twk::Rect{});
  datePicker_->setDate(now());
  std::weak_ptr<TWKPlugin> weakSelf = weak_from_this();
  // With this target each change a person makes is reported at once, without waiting for a button,
  // which the popover does not have.
  datePicker_->setValueChangedTarget([weakSelf] {
    if (auto self = std::static_pointer_cast<DatePicker>(weakSelf.lock())) self->dateChangedAction();
  });
  // Works on datePicker_, so the new wheel must already be stored there; otherwise the options
  // would go to the previous one.
  updateDatePicker(options);
  datePicker_->setFrame({{0, 0}, kPopoverContentSize});
  datePicker_->setAutoresizingMask(twk::AutoresizingFlexibleWidth | twk::AutoresizingFlexibleHeight);
  content->addSubview(datePicker_);
  auto popover = std::make_shared<twk::PopoverController>(content);
  popover->setPopoverContentSize(kPopoverContentSize);
  popover->setDidDismissTarget([weakSelf] {
    if (auto self = std::static_pointer_cast<DatePicker>(weakSelf.lock())) self->popoverControllerDidDismissPopover();
  });
  return popover;
}

void DatePicker::showForPad(const Json& options) {
  if (datePickerPopover_) datePickerPopover_->dismissPopover();
  datePickerPopover_ = createPopover(options);
  auto page = webView();
  auto superview = page ? page->superview() : nullptr;
  if (!superview) {
    twk::log("DatePicker: there is no page to show the date picker over.");
    return;
  }
  const twk::Rect anchor{{numberOption(options, "x"), numberOption(options, "y")}, {1, 1}};
  // A mask of direction bits; a number outside what the mask holds is held at its ends.
  const double directions =
      std::clamp(numberOption(options, "popoverArrowDirection"), 0.0, double{std::numeric_limits<unsigned>::max()});
  datePickerPopover_->presentPopoverFromRect(anchor, superview, static_cast<unsigned>(directions));
  std::weak_ptr<TWKPlugin> weakSelf = weak_from_this();
  std::weak_ptr<twk::PopoverController> shown = datePickerPopover_;
  twk::webUIPresenter().presentPanel("DatePicker", [weakSelf, shown](const Json& answer) {
    auto self = std::static_pointer_cast<DatePicker>(weakSelf.lock());
    auto popover = shown.lock();
    if (!self || !popover || popover != self->datePickerPopover_ || !popover->isPopoverVisible()) return;
    // As a person would: turn the wheel to the answer's date, then close the popover.
    if (auto date = dateOption(answer.is_object() ? answer : Json::object(), "date")) {
      self->datePicker_->changeDateByUser(*date);
    }
    popover->dismissedByPerson();
  });
}

void DatePicker::dateChangedAction() { jsDateSelected(); }

void DatePicker::popoverControllerDidDismissPopover() { jsDateSelected(); }

void DatePicker::answerFromScript(const Json& answer) {
  if (!awaitingAnswer_) return;  // a person answered first
  // An answer that is not an object, such as null, becomes an empty one. It then has neither date
  // nor button and ends as a cancellation.
  const Json options = answer.is_object() ? answer : Json::object();
  // Set before the button is acted on, because doneAction reads the date from the wheel. The
  // change is held to the wheel's limits: with a latest date in 2024, an answer of 2027-03-01
  // gives that latest date.
  if (auto date = dateOption(options, "date")) datePicker_->changeDateByUser(*date);
  const auto button = textOption(options, "button");
  // "Done" is accepted whatever the button shows, and so is its current label, for example
  // "Fertig". Without a label the title is absent and matches no text.
  const bool done = button && (*button == "Done" || *button == doneButton_->title());
  // Anything else cancels, as closing a dialog does.
  if (done) {
    doneAction();
  } else {
    cancelAction();
  }
}

void DatePicker::hide() {
  if (!datePickerContainer_) return;
  // The page has the keyboard back at once, not once the panel has slid away.
  datePickerContainer_->endEditing(true);
  const twk::Rect panelFrame = datePickerComponentsContainer_->frame();
  auto panel = datePickerComponentsContainer_;
  auto container = datePickerContainer_;
  const unsigned showing = showings_;
  std::weak_ptr<TWKPlugin> weakSelf = weak_from_this();
  twk::animate(
      kSlideSeconds,
      [panel, container, panelFrame] {
        panel->setFrame(shiftedDown(panelFrame));
        container->setBackgroundColor(dimmed(0));
      },
      [weakSelf, container, showing](bool) {
        auto self = std::static_pointer_cast<DatePicker>(weakSelf.lock());
        if (self && self->showings_ != showing) return;  // shown again since: it stays
        container->removeFromSuperview();
      });
}

void DatePicker::doneAction() {
  // Cleared first, so that a scripted answer arriving after the button is ignored and the next
  // showing asks the presenter for a new one.
  awaitingAnswer_ = false;
  jsDateSelected();
  hide();
}

void DatePicker::cancelAction() {
  awaitingAnswer_ = false;
  jsCancel();
  hide();
}

void DatePicker::jsDateSelected() {
  // The date is taken from the current wheel at the time of the call, so the wheel must exist.
  // Without a delegate nothing is sent.
  if (auto delegate = commandDelegate()) delegate->evalJs(datePickerDateSelectedStatement(datePicker_->date()));
}

void DatePicker::jsCancel() {
  twk::log("JS Cancel is going to be executed");
  if (auto delegate = commandDelegate()) delegate->evalJs(kDatePickerCanceledStatement);
}

void DatePicker::updateDatePicker(const Json& options) {
  const double present = now();
  std::optional<double> earliest = isNonZero(options, "allowOldDates") ? std::nullopt : std::optional(present);
  if (auto minDate = dateOption(options, "minDate")) earliest = minDate;
  std::optional<double> latest = isNonZero(options, "allowFutureDates") ? std::nullopt : std::optional(present);
  if (auto maxDate = dateOption(options, "maxDate")) latest = maxDate;
  if (earliest && latest && *earliest > *latest) {
    twk::log("DatePicker: the earliest date is after the latest; only the latest can be chosen.");
    earliest = latest;
  }
  datePicker_->setMinimumDate(earliest);
  datePicker_->setMaximumDate(latest);
  if (auto date = dateOption(options, "date")) datePicker_->setDate(*date);

  const auto mode = textOption(options, "mode");
  datePicker_->setDatePickerMode(mode == "date"   ? twk::DatePickerMode::Date
                                 : mode == "time" ? twk::DatePickerMode::Time
                                                  : twk::DatePickerMode::DateAndTime);
  if (auto interval = options.find("minuteInterval"); interval != options.end() && interval->is_number()) {
    // Whole minutes, kept in a double until they are known to fit an integer.
    const double minutes = std::trunc(interval->get<double>());
    if (minutes != 0) {
      if (!(minutes >= 1 && minutes <= 30) || 60 % static_cast<int>(minutes) != 0) {
        twk::log("DatePicker: a minute interval of %@ does not divide the hour; the wheel steps by 1 minute.", minutes);
      }
      datePicker_->setMinuteInterval(static_cast<int>(std::clamp(minutes, -1.0, 60.0)));
    }
  }
  if (auto locale = textOption(options, "locale"); locale && !locale->empty()) datePicker_->setLocale(*locale);
}

void DatePicker::updateCancelButton(const Json& options) {
  updateButton(*cancelButton_, options, "cancelButtonLabel", "cancelButtonColor");
}

void DatePicker::updateDoneButton(const Json& options) {
  updateButton(*doneButton_, options, "doneButtonLabel", "doneButtonColor");
}
