#pragma once
// The desktop's side of a program's window under X11 (the tests' virtual display has no
// window manager): find the window a process shows, and hide, show, resize, click and
// close it the way the desktop would.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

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
  // How many top-level windows `pid` shows now (0 without an X display).
  static int viewableWindowCount(pid_t pid);
  // The size of the display's screen; absent without an X display.
  static std::optional<ScreenSize> screenSize();

  X11Window(X11Window&& other) noexcept;
  ~X11Window();
  X11Window(const X11Window&) = delete;
  X11Window& operator=(const X11Window&) = delete;
  X11Window& operator=(X11Window&&) = delete;

  // WM_CLASS: the instance name and the class name.
  std::pair<std::string, std::string> windowClass() const;
  // The pictures of _NET_WM_ICON, each its size and the colour (0xAARRGGBB) of its middle.
  struct Icon {
    int width = 0;
    int height = 0;
    unsigned long middle = 0;
  };
  std::vector<Icon> icons() const;
  ScreenSize size() const;

  // Takes the window off the screen (what GTK, without a window manager, reads as
  // minimised), and puts it back.
  void unmap();
  void map();
  void resize(int width, int height);
  // Puts the window's top left corner at (x, y) of the screen, as a window manager would.
  void move(int x, int y);
  // Asks the program to close the window, as a window's close button does.
  void requestClose();
  // A click of the first mouse button at (x, y) of the window, made by the X server's
  // test extension so that the program sees it as the user's own.
  void click(int x, int y);
  // Drags with the first mouse button, made by the test extension as a person's hand:
  // pressed at (x, y) of this window, moved in small steps to (toX, toY) of `target`,
  // held there a moment and released.
  void dragTo(int x, int y, const X11Window& target, int toX, int toY);
  // Gives the window the keyboard, as a window manager does with a window it maps, and
  // types `text` (lower-case letters and digits) on the X server's test keyboard, without
  // any click into the window.
  void type(const std::string& text);
  // Types `text` (key names such as "Escape", or single letters and digits, one a key)
  // to whichever window has the keyboard.
  static void typeKeys(const std::vector<std::string>& keys);
  // A press and release of the key named `keys` ("F5", or "Control+r" for a key with a
  // modifier held), made by the test extension, with the keyboard's focus on the window.
  void pressKey(const char* keys);

 private:
  X11Window(Display* display, unsigned long window) : display_(display), window_(window) {}
  Display* display_;
  unsigned long window_;
};

}  // namespace e2e
