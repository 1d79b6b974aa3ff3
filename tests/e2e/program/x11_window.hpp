#pragma once
// The desktop's side of a program's window under X11 (the tests' virtual display has no
// window manager): find the window a process shows, and hide, show, resize, click and
// close it the way the desktop would.
#include <sys/types.h>

#include <optional>

typedef struct _XDisplay Display;

namespace e2e {

struct ScreenSize {
  int width = 0;
  int height = 0;
};

class X11Window {
 public:
  // The top-level window shown by `pid`, once it is on screen; absent after `seconds`
  // or without an X display.
  static std::optional<X11Window> ofProcess(pid_t pid, double seconds);
  // The size of the display's screen; absent without an X display.
  static std::optional<ScreenSize> screenSize();

  X11Window(X11Window&& other) noexcept;
  ~X11Window();
  X11Window(const X11Window&) = delete;
  X11Window& operator=(const X11Window&) = delete;
  X11Window& operator=(X11Window&&) = delete;

  // Takes the window off the screen (what GTK, without a window manager, reads as
  // minimised), and puts it back.
  void unmap();
  void map();
  void resize(int width, int height);
  // Asks the program to close the window, as a window's close button does.
  void requestClose();
  // A click of the first mouse button at (x, y) of the window, made by the X server's
  // test extension so that the program sees it as the user's own.
  void click(int x, int y);
  // A press and release of the key named `keys` ("F5", or "Control+r" for a key with a
  // modifier held), made by the test extension, with the keyboard's focus on the window.
  void pressKey(const char* keys);

 private:
  X11Window(Display* display, unsigned long window) : display_(display), window_(window) {}
  Display* display_;
  unsigned long window_;
};

}  // namespace e2e
