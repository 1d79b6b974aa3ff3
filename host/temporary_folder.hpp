#pragma once
// Emptying the application's temporary folder when it terminates.
#include <string>

// Removes everything inside `folder` (the folder itself stays). Each entry is removed as
// what it is, found through the folder that holds it: a symbolic link goes as a link and
// what it points to stays, wherever that is; a folder of `folder` that is itself a link is
// left alone. An entry that cannot be removed is logged ("Failed to delete: %@ (error:
// %@)") and skipped; what lies below it is still tried.
void clearTemporaryFolder(const std::string& folder);
