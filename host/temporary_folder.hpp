#pragma once
// Emptying the application's temporary folder when it terminates.
#include <string>

// Removes everything inside `folder` (the folder itself stays). An entry that cannot
// be removed is logged ("Failed to delete: %@ (error: %@)") and skipped; what lies
// below it is still tried.
void clearTemporaryFolder(const std::string& folder);
