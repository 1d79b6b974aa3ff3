#include "tests/e2e/program/x11_window.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace e2e {
namespace {

std::optional<pid_t> pidOf(Display* display, Window window) {
  // True looks the atom up without creating it: if no client has named it yet, no window can carry
  // the property.
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
  if (pidAtom == None) return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
          Success ||
      !data) {
    return std::nullopt;
  }
  std::optional<pid_t> pid;
  // Xlib hands out format-32 properties as an array of long, 8 bytes each on 64-bit Linux, so the
  // value is read as unsigned long and then narrowed.
  if (type == XA_CARDINAL && format == 32 && count == 1)
    pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
  XFree(data);
  return pid;
}

std::vector<Window> viewableWindowsOf(Display* display, pid_t pid) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return {};
  std::vector<Window> found;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (pidOf(display, children[i]) == pid && XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable) {
      found.push_back(children[i]);
    }
  }
  if (children) XFree(children);
  return found;
}

std::optional<Window> viewableWindowOf(Display* display, pid_t pid) {
  const auto windows = viewableWindowsOf(display, pid);
  if (windows.empty()) return std::nullopt;
  return windows.front();
}

}  // namespace

std::optional<X11Window> X11Window::ofProcess(pid_t pid, double seconds) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    // The connection passes to the returned object, so it is closed below only after a timeout.
    if (auto window = viewableWindowOf(display, pid)) return X11Window(display, *window);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  XCloseDisplay(display);
  return std::nullopt;
}

int X11Window::viewableWindowCount(pid_t pid) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  const int count = static_cast<int>(viewableWindowsOf(display, pid).size());
  XCloseDisplay(display);
  return count;
}

std::optional<ScreenSize> X11Window::screenSize() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::nullopt;
  const ScreenSize size{DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))};
  XCloseDisplay(display);
  return size;
}

X11Window::X11Window(X11Window&& other) noexcept : display_(other.display_), window_(other.window_) {
  // The moved-from object must not close the connection that the new one now owns.
  other.display_ = nullptr;
}

X11Window::~X11Window() {
  if (display_) XCloseDisplay(display_);
}

std::pair<std::string, std::string> X11Window::windowClass() const {
  XClassHint hint{};
  if (!XGetClassHint(display_, window_, &hint)) return {};
  std::pair<std::string, std::string> names{hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return names;
}

std::vector<X11Window::Icon> X11Window::icons() const {
  const Atom iconAtom = XInternAtom(display_, "_NET_WM_ICON", True);
  std::vector<Icon> icons;
  if (iconAtom == None) return icons;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, window_, iconAtom, 0, 1 << 22, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) != Success ||
      !data) {
    return icons;
  }
  // Xlib hands 32-bit items as longs: width, height, then width x height pixels, picture after picture.
  const auto* values = reinterpret_cast<const unsigned long*>(data);
  for (unsigned long at = 0; format == 32 && at + 2 <= count;) {
    const unsigned long width = values[at], height = values[at + 1];
    if (width == 0 || height == 0 || at + 2 + width * height > count) break;
    icons.push_back({static_cast<int>(width), static_cast<int>(height),
                     values[at + 2 + (height / 2) * width + width / 2] & 0xffffffffUL});
    at += 2 + width * height;
  }
  XFree(data);
  return icons;
}

ScreenSize X11Window::size() const {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display_, window_, &attributes)) return {};
  return {attributes.width, attributes.height};
}

void X11Window::unmap() {
  XUnmapWindow(display_, window_);
  XSync(display_, False);
}

void X11Window::map() {
  XMapWindow(display_, window_);
  XSync(display_, False);
}

void X11Window::resize(int width, int height) {
  XResizeWindow(display_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(display_, False);
}

void X11Window::move(int x, int y) {
  XMoveWindow(display_, window_, x, y);
  XSync(display_, False);
}

void X11Window::requestClose() {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  XSendEvent(display_, window_, False, NoEventMask, &event);
  XSync(display_, False);
}

void X11Window::click(int x, int y) {
  int screenX = 0, screenY = 0;
  Window child = 0;
  // XTest takes screen coordinates: a click at (10, 20) in a window placed at (100, 50) moves the
  // pointer to (110, 70).
  XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), x, y, &screenX, &screenY, &child);
  XTestFakeMotionEvent(display_, -1, screenX, screenY, CurrentTime);
  XTestFakeButtonEvent(display_, Button1, True, CurrentTime);
  XTestFakeButtonEvent(display_, Button1, False, CurrentTime);
  XSync(display_, False);
}

void X11Window::dragTo(int x, int y, const X11Window& target, int toX, int toY) {
  int fromScreenX = 0, fromScreenY = 0, toScreenX = 0, toScreenY = 0;
  Window child = 0;
  XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), x, y, &fromScreenX, &fromScreenY, &child);
  XTranslateCoordinates(display_, target.window_, DefaultRootWindow(display_), toX, toY, &toScreenX, &toScreenY,
                        &child);
  // Each step waits for both programs to answer it: the source starts its drag only after
  // the pointer has moved past the drag threshold, and the target answers each position.
  const auto moveTo = [this](int screenX, int screenY) {
    XTestFakeMotionEvent(display_, -1, screenX, screenY, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  };
  moveTo(fromScreenX, fromScreenY);
  XTestFakeButtonEvent(display_, Button1, True, CurrentTime);
  XSync(display_, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  constexpr int kSteps = 40;
  for (int step = 1; step <= kSteps; ++step) {
    moveTo(fromScreenX + (toScreenX - fromScreenX) * step / kSteps,
           fromScreenY + (toScreenY - fromScreenY) * step / kSteps);
  }
  for (int wiggle = 0; wiggle < 10; ++wiggle) moveTo(toScreenX + wiggle % 2, toScreenY);
  XTestFakeButtonEvent(display_, Button1, False, CurrentTime);
  XSync(display_, False);
}

namespace {

void pressKeys(Display* display, const std::vector<std::string>& keys) {
  for (const auto& key : keys) {
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(key.c_str()));
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
  }
}

}  // namespace

void X11Window::type(const std::string& text) {
  XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
  XSync(display_, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::vector<std::string> keys;
  for (const char c : text) keys.emplace_back(1, c);
  pressKeys(display_, keys);
}

void X11Window::typeKeys(const std::vector<std::string>& keys) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  pressKeys(display, keys);
  XCloseDisplay(display);
}

void X11Window::pressKey(const char* keys) {
  std::string text = keys;
  const size_t plus = text.find('+');
  const std::string modifier = plus == std::string::npos ? "" : text.substr(0, plus);
  const std::string key = plus == std::string::npos ? text : text.substr(plus + 1);
  XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
  const KeyCode held = modifier.empty() ? 0 : XKeysymToKeycode(display_, XStringToKeysym((modifier + "_L").c_str()));
  const KeyCode pressed = XKeysymToKeycode(display_, XStringToKeysym(key.c_str()));
  if (held) XTestFakeKeyEvent(display_, held, True, CurrentTime);
  XTestFakeKeyEvent(display_, pressed, True, CurrentTime);
  XTestFakeKeyEvent(display_, pressed, False, CurrentTime);
  if (held) XTestFakeKeyEvent(display_, held, False, CurrentTime);
  XSync(display_, False);
}

}  // namespace e2e
