/*
 * Pins down the two static helpers of the location source, which need neither a bus nor a running
 * service. The first test parses GVariant text and checks which properties count as a position;
 * the second writes small bundles into a temporary directory and checks the desktop ids made from
 * them.
 */
#include "platform/gtk/geoclue_location_source.hpp"

#include "platform/foundation/bundle_testing.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <utility>

namespace {

using Position = std::optional<std::pair<double, double>>;

TEST(GeoClueLocationSource, TakesTheLocationsLatitudeAndLongitudeWhenTheyAreAPlaceOnEarth) {
  struct Case {
    const char* properties;
    Position expected;
  };
  // Both values must be present, be doubles and lie within -90 to 90 and -180 to 180, limits
  // included. A bare 52 parses as an integer and is refused, and an odd altitude does not matter.
  const Case cases[] = {
      {"{'Latitude': <52.52>, 'Longitude': <13.405>, 'Accuracy': <20.0>, 'Altitude': <-1.7976931348623157e308>}",
       std::pair(52.52, 13.405)},
      {"{'Latitude': <-90.0>, 'Longitude': <180.0>}", std::pair(-90.0, 180.0)},
      {"{'Latitude': <52.52>}", std::nullopt},
      {"{'Latitude': <'52.52'>, 'Longitude': <13.405>}", std::nullopt},
      {"{'Latitude': <52>, 'Longitude': <13>}", std::nullopt},
      {"{'Latitude': <95.0>, 'Longitude': <13.405>}", std::nullopt},
      {"{'Latitude': <52.52>, 'Longitude': <-180.5>}", std::nullopt},
      {"{'Latitude': <inf>, 'Longitude': <13.405>}", std::nullopt},
      {"@a{sv} {}", std::nullopt},
      {"(52.52, 13.405)", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.properties);
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) properties = g_variant_parse(nullptr, c.properties, nullptr, nullptr, &error);
    ASSERT_NE(properties, nullptr) << error->message;
    EXPECT_EQ(twk::GeoClueLocationSource::positionInProperties(properties), c.expected);
  }
  EXPECT_EQ(twk::GeoClueLocationSource::positionInProperties(nullptr), std::nullopt);
}

TEST(GeoClueLocationSource, KnowsTheApplicationByItsDesktopFileIdWithoutTheSuffix) {
  twk::TemporaryDirectory dir;
  dir.write("notes/Info.plist", twk::infoPlistWith("<key>CFBundleIdentifier</key><string>org.example/notes</string>"));
  // With no Info.plist there is no identifier, so the id comes from the directory name. A slash or
  // a space turns into an underscore, while dots stay.
  std::filesystem::create_directories(dir.pathOf("Plain App"));
  EXPECT_EQ(twk::GeoClueLocationSource::desktopIdForBundle(*twk::Bundle::bundleWithPath(dir.pathOf("notes"))),
            "tanwick-org.example_notes");
  EXPECT_EQ(twk::GeoClueLocationSource::desktopIdForBundle(*twk::Bundle::bundleWithPath(dir.pathOf("Plain App"))),
            "tanwick-Plain_App");
}

}  // namespace
