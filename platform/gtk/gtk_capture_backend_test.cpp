/*
 * Checks the backend against the fixture's user defaults and a camera source named in the
 * environment. One test writes answers under the permission key and reads the status back, also
 * after reopening the store and under a second application identifier. The other sets the source
 * variable and expects both media types.
 */
#include "platform/gtk/gtk_capture_backend.hpp"

#include "platform/foundation/user_defaults_test_fixture.hpp"

#include <gst/gst.h>

namespace twk {
namespace {

class GtkCaptureBackendTest : public UserDefaultsTest {};

TEST_F(GtkCaptureBackendTest, CameraAnswerIsRememberedPerApplicationAndSettingsForgetIt) {
  GtkCaptureBackend backend;
  EXPECT_EQ(backend.cameraAuthorizationStatus(), CameraAuthorizationStatus::NotDetermined);
  ASSERT_TRUE(UserDefaults::standardUserDefaults()->setBool(false, GtkCaptureBackend::kPermissionKey));
  reopenStandard();
  EXPECT_EQ(backend.cameraAuthorizationStatus(), CameraAuthorizationStatus::Denied);

  UserDefaults::setApplicationIdentifier("org.example.other");
  // The standard defaults are reset after the identifier changes, so that the next call opens the
  // other application's store and the denial above does not show.
  UserDefaults::resetStandardUserDefaults();
  EXPECT_EQ(backend.cameraAuthorizationStatus(), CameraAuthorizationStatus::NotDetermined) << "another application";
  ASSERT_TRUE(UserDefaults::standardUserDefaults()->setBool(true, GtkCaptureBackend::kPermissionKey));
  EXPECT_EQ(backend.cameraAuthorizationStatus(), CameraAuthorizationStatus::Authorized);

  UserDefaults::setApplicationIdentifier(kApplication);
  UserDefaults::resetStandardUserDefaults();
  // The first application still holds its denial here, so there is an answer to forget.
  backend.openCameraSettings();
  reopenStandard();
  EXPECT_EQ(backend.cameraAuthorizationStatus(), CameraAuthorizationStatus::NotDetermined);
  // Something other than an answer under the key is no answer.
  ASSERT_TRUE(UserDefaults::standardUserDefaults()->setObject("yes", GtkCaptureBackend::kPermissionKey));
  EXPECT_EQ(backend.cameraAuthorizationStatus(), CameraAuthorizationStatus::NotDetermined);
}

TEST_F(GtkCaptureBackendTest, ACameraSourceSettingOffersPhotosAndMovies) {
  // GStreamer elements cannot be looked up or made before gst_init.
  gst_init(nullptr, nullptr);
  setenv("TANWICK_CAMERA_SOURCE", "videotestsrc is-live=true", 1);
  GtkCaptureBackend backend;
  EXPECT_TRUE(backend.isCameraAvailable());
  EXPECT_EQ(backend.availableCameraMediaTypes(), (std::vector<std::string>{kUTTypeImage, kUTTypeMovie}));
  // A failed EXPECT lets the test run on, so the variable leaves the process environment either
  // way.
  unsetenv("TANWICK_CAMERA_SOURCE");
}

}  // namespace
}  // namespace twk
