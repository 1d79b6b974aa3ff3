/*
 * Checks which source regionTriggerLocationSource picks for combinations of the TANWICK_LOCATION
 * variable and an installed location service. Each case sets up both, asks once and names the
 * result by its type or identity, so no position is ever read.
 */
#include "app/notification_service.hpp"

#include "platform/foundation/scoped_environment_testing.hpp"
#include "platform/notifications/file_location_source.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Reports no position; the test needs only an object it can recognise by its pointer.
class ServiceLocationSource : public twk::LocationSource {
 public:
  void start(PositionHandler, AskOnce) override {}
};

TEST(RegionTriggerLocationSource, AFileNamedInTheEnvironmentWinsOverTheLocationService) {
  struct Case {
    std::optional<std::string> file;
    bool serviceInstalled;
    const char* expected;
  };
  const Case cases[] = {
      {"/tmp/position", true, "file"}, {"/tmp/position", false, "file"}, {"", true, "service"},
      {std::nullopt, true, "service"}, {std::nullopt, false, "none"},
  };
  auto service = std::make_shared<ServiceLocationSource>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.value_or("(unset)") + (c.serviceInstalled ? " with a service" : " without a service"));
    // Kept outside the if so that the variable stays set until the end of the round. An unset case
    // leaves the environment as it is, and so relies on TANWICK_LOCATION being absent from the
    // test's own environment.
    std::optional<twk::testing::ScopedEnvironment> environment;
    if (c.file) environment.emplace("TANWICK_LOCATION", *c.file);
    twk::setLocationService(c.serviceInstalled ? service : nullptr);
    const auto source = regionTriggerLocationSource();
    const std::string chosen = !source                                                           ? "none"
                               : dynamic_cast<twk::FileLocationSource*>(source.get()) != nullptr ? "file"
                               : source == service                                               ? "service"
                                                                                                 : "other";
    EXPECT_EQ(chosen, c.expected);
  }
  // The service is global to the program and would otherwise remain installed for later tests.
  twk::setLocationService(nullptr);
}

}  // namespace
