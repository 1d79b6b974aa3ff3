#pragma once
// Opens the application's notification centre on its data container, showing through the
// display the backend installed. Without a display (a program with no desktop) there is
// no centre and the notification plug-in is not offered.
#include "platform/foundation/container.hpp"
#include "platform/notifications/location_source.hpp"

#include <memory>

void openNotificationCenter(const twk::Container& container);

// Where region triggers learn the position: the file TANWICK_LOCATION names
// ("latitude longitude"), which wins so that tests and machines without a location
// service can set it; else the backend's location service; else nowhere.
std::shared_ptr<twk::LocationSource> regionTriggerLocationSource();
