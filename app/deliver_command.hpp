#pragma once
// `tanwick deliver DIR [--data-dir D]`: what a user timer runs while the application is
// closed (delivery_timer.hpp). Shows every notification of the application's centre
// whose time has come, moving it to the delivered list as the running application would,
// and waits until each shown one is answered (at most half an hour). A dismissal only
// takes it off the list; a click, an action or a reply starts the application
// (`tanwick run DIR ... --notification ID ...`, with the desktop options deliver was
// given) or hands the answer to the copy already running, and the page reads it as its
// launch details. Once the applications it started have ended, the next delivery is
// armed. It logs what it shows, what it waits for and each answer. With --now, every
// pending notification is delivered at once, whatever its time (delivery_now.hpp), for
// trying a delivery out. `arguments` are the words after "deliver".
#include "platform/gtk/glib_run_loop.hpp"

#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kTanwickDeliverUsage = "usage: tanwick deliver DIR [--data-dir D] [--now]";

// The exit status: 0 once delivered, 1 when the bundle or its data cannot be opened, 2
// for a wrong command line.
int tanwickDeliver(const std::vector<std::string>& arguments, const std::vector<std::string>& desktopArguments,
                   twk::GLibRunLoop& loop);

// Arms the next delivery of the application that ran from `bundleDirectory` on its data
// (`dataDirectory` as given on its command line), after the current centre's next date.
void armApplicationDelivery(const std::string& bundleDirectory, const std::optional<std::string>& dataDirectory);
