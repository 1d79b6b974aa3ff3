#pragma once
// Stands the file service on the application's own data container and bundle, so that
// "persistent", "temporary", "bundle", ... are the folders the program opened.
// Pages reach the files through twkfile URLs in the engine's web view.
// Called once at start, after the container is open and before the first host exists.
#include "platform/foundation/bundle.hpp"
#include "platform/foundation/container.hpp"

void connectFileService(const twk::Container& container, const twk::Bundle& bundle);
