#pragma once
// Opens the application's notification centre on its data container, showing through the
// display the backend installed. Without a display (a program with no desktop) there is
// no centre and the notification plug-in is not offered. TANWICK_LOCATION may name a file
// with the device's position ("latitude longitude") for region triggers.
#include "platform/foundation/container.hpp"

void openNotificationCenter(const twk::Container& container);
