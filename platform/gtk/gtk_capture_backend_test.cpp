#include "platform/gtk/gtk_capture_backend.hpp"

#include "platform/foundation/permission_store_test_fixture.hpp"

#include <gst/gst.h>

namespace twk {
namespace {

class GtkCaptureBackendTest : public PermissionStoreTest {};

TEST_F(GtkCaptureBackendTest, CameraAnswerIsRememberedPerApplicationAndSettingsForgetIt) {
  GtkCaptureBackend backend;
  EXPECT_EQ(backend.cameraAuthorizationStatus(), CameraAuthorizationStatus::NotDetermined);
  ASSERT_TRUE(PermissionStore::current()->remember(PermissionStore::kCamera, false));
  reopenPermissions();
  EXPECT_EQ(backend.cameraAuthorizationStatus(), CameraAuthorizationStatus::Denied);

  PermissionStore::setCurrent(std::make_shared<PermissionStore>(root_ / "other" / "permissions.sqlite"));
  EXPECT_EQ(backend.cameraAuthorizationStatus(), CameraAuthorizationStatus::NotDetermined) << "another application";
  ASSERT_TRUE(PermissionStore::current()->remember(PermissionStore::kCamera, true));
  EXPECT_EQ(backend.cameraAuthorizationStatus(), CameraAuthorizationStatus::Authorized);

  reopenPermissions();
  backend.openCameraSettings();
  reopenPermissions();
  EXPECT_EQ(backend.cameraAuthorizationStatus(), CameraAuthorizationStatus::NotDetermined);
}

TEST_F(GtkCaptureBackendTest, ACameraAnswerAPageWritesIntoTheUserDefaultsGrantsNothing) {
  // The key the answer was once kept under, and the store's own name for it.
  for (const char* key : {"TWKCameraPermission", PermissionStore::kCamera}) plantInStandardDefaults(key);
  UserDefaults::resetStandardUserDefaults();
  EXPECT_EQ(GtkCaptureBackend().cameraAuthorizationStatus(), CameraAuthorizationStatus::NotDetermined);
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
