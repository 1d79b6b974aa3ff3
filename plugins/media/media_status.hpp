#pragma once
// The status messages of the media service: their types, the state values and the
// error codes the page reads.
#include "platform/foundation/json.hpp"

#include <string>

enum TWKMediaMessageType : int {
  TWKMediaState = 1,
  TWKMediaDuration = 2,
  TWKMediaPosition = 3,
  TWKMediaError = 9,
};

enum TWKMediaStateValue : int {
  TWKMediaRunning = 2,
  TWKMediaPaused = 3,
  TWKMediaStopped = 4,
};

enum TWKMediaErrorCode : unsigned {
  TWKMediaErrNoneActive = 0,
  TWKMediaErrAborted = 1,
  TWKMediaErrDecode = 3,
  TWKMediaErrNoneSupported = 4,
};

// {"code": code, "message": message}
Json createMediaErrorWithCode(unsigned code, const std::string& message);
Json createAbortError(const std::string& message);

namespace twk {

// The statement that hands one status message to the page when no channel is open:
// the value in its text form (numbers as the platform prints them: 2, 0.5, -1; an
// error object as compact JSON text) and the id between double quotes, unescaped.
std::string mediaStatusStatement(int type, const std::string& mediaId, const Json& value);

}  // namespace twk
