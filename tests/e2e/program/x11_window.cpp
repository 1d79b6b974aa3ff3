#include "tests/e2e/program/x11_window.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <string>
#include <thread>

namespace e2e {
namespace {

std::optional<pid_t> pidOf(Display* display, Window window) {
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
  if (type == XA_CARDINAL && format == 32 && count == 1)
    pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
  XFree(data);
  return pid;
}

std::optional<Window> viewableWindowOf(Display* display, pid_t pid) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return std::nullopt;
  std::optional<Window> found;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    if (pidOf(display, children[i]) == pid && XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable) {
      found = children[i];
    }
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

std::optional<X11Window> X11Window::ofProcess(pid_t pid, double seconds) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (auto window = viewableWindowOf(display, pid)) return X11Window(display, *window);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  XCloseDisplay(display);
  return std::nullopt;
}

std::optional<ScreenSize> X11Window::screenSize() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::nullopt;
  const ScreenSize size{DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))};
  XCloseDisplay(display);
  return size;
}

X11Window::X11Window(X11Window&& other) noexcept : display_(other.display_), window_(other.window_) {
  other.display_ = nullptr;
}

X11Window::~X11Window() {
  if (display_) XCloseDisplay(display_);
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

void X11Window::requestClose() {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window_, False, NoEventMask, &event);
  XSync(display_, False);
}

void X11Window::click(int x, int y) {
  int screenX = 0, screenY = 0;
  Window child = 0;
  XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), x, y, &screenX, &screenY, &child);
  XTestFakeMotionEvent(display_, -1, screenX, screenY, CurrentTime);
  XTestFakeButtonEvent(display_, Button1, True, CurrentTime);
  XTestFakeButtonEvent(display_, Button1, False, CurrentTime);
  XSync(display_, False);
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
