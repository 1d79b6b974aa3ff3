#pragma once
// The real program on the desktop: the GLib main loop, the WebKitGTK web backend and
// the GTK UI backend under tanwickMain. Takes the desktop options (--screenshot FILE,
// --exit-when-title TEXT, --exit-after-seconds N; gtk_program_options.hpp) out of the
// command line first. `tanwick register DIR` goes to register_command.hpp instead,
// `tanwick package DIR` to package_command.hpp,
// `tanwick deliver DIR` to deliver_command.hpp. When an application ends, its next
// notification delivery is armed (delivery_timer.hpp).
// Returns the exit status.
int tanwickGtkMain(int argc, const char* const* argv);
