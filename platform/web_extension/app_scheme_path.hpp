#pragma once
// Where a media URL of the application's scheme leads in the web folder.
#include <optional>
#include <string>
#include <string_view>

namespace twk {

// The file under `wwwFolder` that `uri` ("app://localhost/media/a%20b.ogg?x#t") names: its
// path percent-decoded once, query and fragment dropped. Nothing for another scheme, a
// path that would leave the folder, or the container's files (/_app_file_/...).
std::optional<std::string> appSchemeMediaPath(std::string_view uri, std::string_view scheme,
                                              const std::string& wwwFolder);

}  // namespace twk
