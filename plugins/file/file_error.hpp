#pragma once
// The error codes the file service sends to the page (those of the W3C file system
// API), as the integer message of a failed answer.
#include "host/plugin_result.hpp"

enum TWKFileError : int {
  NOT_FOUND_ERR = 1,
  SECURITY_ERR = 2,
  ABORT_ERR = 3,
  NOT_READABLE_ERR = 4,
  ENCODING_ERR = 5,
  NO_MODIFICATION_ALLOWED_ERR = 6,
  INVALID_STATE_ERR = 7,
  SYNTAX_ERR = 8,
  INVALID_MODIFICATION_ERR = 9,
  QUOTA_EXCEEDED_ERR = 10,
  TYPE_MISMATCH_ERR = 11,
  PATH_EXISTS_ERR = 12,
};

namespace twk {

// A failed answer: the status with the code as its integer message.
inline TWKPluginResult::Ptr fileErrorResult(unsigned status, int code) {
  return TWKPluginResult::resultWithStatusMessageAsInt(status, code);
}

}  // namespace twk
