/*
 * Keeps the process-wide location service in a file-local holder and hands it out as a shared
 * pointer that the receiver can keep.
 */
#include "platform/notifications/location_source.hpp"

#include "platform/foundation/installed.hpp"

namespace twk {

namespace {
Installed<LocationSource> installed("location service");
}  // namespace

std::shared_ptr<LocationSource> locationService() { return installed.current(); }

void setLocationService(std::shared_ptr<LocationSource> service) { installed.set(std::move(service)); }

}  // namespace twk
