/*
 * Carries keyboard events to the page and page settings to the web view. Showing and hiding
 * notifications arrive through observers set up in pluginInitialize() and leave as JavaScript
 * statements run by the command delegate. In the other direction, actions close the keyboard or
 * stop the page from scrolling, for which the plug-in makes itself the scroll view's delegate and
 * moves each scroll back to the origin. The setting actions change nothing when their argument is
 * missing or unreadable.
 */
#include "plugins/device/keyboard.hpp"

#include "platform/foundation/log.hpp"

#include <any>
#include <charconv>

namespace {

// A number in its shortest decimal form: 291 for 291.0, 291.5 for 291.5.
std::string shortestDecimal(double value) {
  // The largest double has 309 digits and the tiniest need fewer than 350 characters, so to_chars
  // cannot run out of room and its error code is not looked at.
  char text[400];  // room for any double written out in full
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
  return std::string(text, end);
}

std::string replacePlaceholder(std::string statement, const std::string& value) {
  // Replaces the first "%@" only. The statement must contain one: otherwise find() gives npos and
  // replace() throws std::out_of_range.
  statement.replace(statement.find("%@"), 2, value);
  return statement;
}

// Argument 0 read as a boolean (texts as the platform reads them: "true", "YES", "1"),
// or absent when there is none or it is null.
std::optional<bool> booleanArgument(const TWKInvokedUrlCommand& command) {
  auto value = command.argumentAtIndex(0);
  if (!value) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>();
  // Any number but zero counts as true, so 0.5 does too.
  if (value->is_number()) return value->get<double>() != 0;
  if (value->is_string()) {
    const std::string& text = value->get_ref<const std::string&>();
    // Only the first character decides: "yes" and "1" are true, while "no", "0" and the empty text
    // are false. False is still an answer here, unlike nullopt, and changes the setting.
    return !text.empty() &&
           (text[0] == 't' || text[0] == 'T' || text[0] == 'y' || text[0] == 'Y' || (text[0] >= '1' && text[0] <= '9'));
  }
  return std::nullopt;  // a list or a dictionary says nothing
}

}  // namespace

VessaKeyboard::VessaKeyboard() : TWKPlugin("VessaKeyboard") {}

const TWKActionTable& VessaKeyboard::actions() const {
  static const auto table = TWKActionTable::of<VessaKeyboard>({
      {"hideKeyboardAccessoryBar", &VessaKeyboard::hideKeyboardAccessoryBar},
      {"disableScroll", &VessaKeyboard::disableScroll},
      {"close", &VessaKeyboard::close},
      {"show", &VessaKeyboard::show},
  });
  return table;
}

void VessaKeyboard::pluginInitialize() {
  // Starting values, in force until the page sends its own.
  setHideKeyboardAccessoryBar(true);
  setDisableScroll(false);
  // The handlers hold the plug-in weakly: the observations end with it.
  std::weak_ptr<TWKPlugin> weak = shared_from_this();
  // shared_from_this() needs an owning shared_ptr, so the observers are set up here and not in the
  // constructor.
  observe(twk::UIKeyboardWillShowNotification, nullptr, [weak](const twk::Notification& notification) {
    auto self = std::static_pointer_cast<VessaKeyboard>(weak.lock());
    // The pointer form of any_cast gives null for an object of another type instead of throwing,
    // and such a notification is skipped.
    const auto* frames = std::any_cast<twk::KeyboardFrames>(&notification.object);
    if (self && frames) self->keyboardWillShow(*frames);
  });
  observe(twk::UIKeyboardWillHideNotification, nullptr, [weak](const twk::Notification&) {
    if (auto self = std::static_pointer_cast<VessaKeyboard>(weak.lock())) self->keyboardWillHide();
  });
}

void VessaKeyboard::hideKeyboardAccessoryBar(const TWKInvokedUrlCommand& command) {
  if (auto hide = booleanArgument(command)) setHideKeyboardAccessoryBar(*hide);
}

void VessaKeyboard::disableScroll(const TWKInvokedUrlCommand& command) {
  if (auto disable = booleanArgument(command)) setDisableScroll(*disable);
}

void VessaKeyboard::close(const TWKInvokedUrlCommand&) {
  if (auto web = webView()) web->endEditing(true);
}

void VessaKeyboard::show(const TWKInvokedUrlCommand&) {
  twk::log("Showing keyboard not supported in iOS due to platform limitations.");
}

void VessaKeyboard::setHideKeyboardAccessoryBar(bool hide) { hideKeyboardAccessoryBar_ = hide; }

std::shared_ptr<twk::ScrollView> VessaKeyboard::webScrollView() const {
  auto web = webView();
  // Null when there is no web view, or when its scroll view is not a twk::ScrollView; callers must
  // check.
  return std::dynamic_pointer_cast<twk::ScrollView>(web ? web->scrollView() : nullptr);
}

void VessaKeyboard::setDisableScroll(bool disable) {
  // An unchanged value stops here, so repeating a command does not set the delegate again.
  if (disable == disableScroll_) return;
  disableScroll_ = disable;
  auto scrollView = webScrollView();
  if (!scrollView) return;
  scrollView->setScrollEnabled(!disable);
  if (disable) {
    // This pointer shares ownership with the plug-in's own shared_ptr but points at its
    // ScrollViewDelegate part; a new shared_ptr made from `this` alone would delete the plug-in a
    // second time.
    scrollView->setDelegate(std::shared_ptr<twk::ScrollViewDelegate>(shared_from_this(), this));
  } else {
    scrollView->setDelegate({});
  }
}

// Undoes any scrolling that still happens while the plug-in is the delegate.
void VessaKeyboard::scrollViewDidScroll(twk::ScrollView& scrollView) { scrollView.setContentOffset({0, 0}); }

void VessaKeyboard::evalJs(const std::string& statement) {
  if (auto delegate = commandDelegate()) delegate->evalJs(statement);
}

void VessaKeyboard::keyboardWillShow(const twk::KeyboardFrames& frames) {
  // Moving the frame into the host view's coordinates keeps its height: the desktop
  // does not scale between the screen and the window.
  const std::string height = shortestDecimal(frames.frameEnd.size.height);
  // isVisible is set before the event fires, so listeners already read the new state. A height of
  // 291.0 gives { 'keyboardHeight': 291 }.
  evalJs(
      replacePlaceholder("tanwick.plugins.Keyboard.isVisible = true; tanwick.fireWindowEvent('native.keyboardshow', { "
                         "'keyboardHeight': %@ }); ",
                         height));
  // The same height goes out under a second event name, for pages that listen to that one.
  evalJs(replacePlaceholder("tanwick.fireWindowEvent('native.showkeyboard', { 'keyboardHeight': %@ }); ", height));
}

void VessaKeyboard::keyboardWillHide() {
  // As with showing, the flag changes first and both event names are fired, here without a height.
  evalJs("tanwick.plugins.Keyboard.isVisible = false; tanwick.fireWindowEvent('native.keyboardhide'); ");
  evalJs("tanwick.fireWindowEvent('native.hidekeyboard'); ");
}
