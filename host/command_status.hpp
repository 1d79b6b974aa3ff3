#pragma once
// The status of a plug-in's answer, passed to the page as a number.

enum TWKCommandStatus : unsigned {
  TWKCommandStatusNoResult = 0,
  TWKCommandStatusOK = 1,
  TWKCommandStatusClassNotFound = 2,
  TWKCommandStatusIllegalAccess = 3,
  TWKCommandStatusInstantiationError = 4,
  TWKCommandStatusMalformedUrl = 5,
  TWKCommandStatusIOError = 6,
  TWKCommandStatusInvalidAction = 7,
  TWKCommandStatusJSONError = 8,
  TWKCommandStatusError = 9,
};
