#pragma once
// The error codes the capture service answers with, as {"code": n}; the plug-in and its
// recorder screen both choose them.

enum TWKCaptureError : int {
  CAPTURE_INTERNAL_ERR = 0,
  CAPTURE_APPLICATION_BUSY = 1,
  CAPTURE_INVALID_ARGUMENT = 2,
  CAPTURE_NO_MEDIA_FILES = 3,
  CAPTURE_PERMISSION_DENIED = 4,
  CAPTURE_NOT_SUPPORTED = 20,
};
