#pragma once
// The next delivery where no user service manager can start the program at a date: an
// autostart entry ($XDG_CONFIG_HOME/autostart, else ~/.config/autostart) that runs
// `tanwick deliver` for the application at the next login, which shows what came due
// while the application was closed. Written when something is pending, taken away when
// nothing is; the first time in a run, the program says what that means.
#include "app/delivery_timer.hpp"

#include <filesystem>
#include <optional>
#include <string>

std::filesystem::path deliveryAutostartPath(const DeliveryTimer& timer);
std::string deliveryAutostartText(const DeliveryTimer& timer);

// A DeliveryFallback (delivery_timer.hpp): writes the entry when `next` is present,
// removes it when absent.
void armAutostartDelivery(const DeliveryTimer& timer, std::optional<twk::SystemTime> next);
