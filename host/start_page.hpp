#pragma once
// Where the start page and the error page are: absolute URLs, files of the web folder
// (keeping a start page's query and fragment), or a page inside a web-folder bundle.
#include "platform/foundation/json.hpp"
#include "platform/foundation/url.hpp"

#include <functional>
#include <optional>
#include <string>

// The absolute path of a file of the web folder, or absent (the command delegate's `pathForResource`).
using TWKResourceLookup = std::function<std::optional<std::string>(const std::string& resourcePath)>;

// The start page's URL, or absent when it cannot be found. A relative web folder named
// "X.bundle" or "X.framework" is found in the main bundle.
std::optional<twk::Url> resolveStartPageURL(const std::string& startPage, const std::string& wwwFolderName,
                                            const TWKResourceLookup& pathForResource);

// The "ErrorUrl" preference as a URL, or absent (no preference, or a relative page that
// is not in the web folder).
std::optional<twk::Url> resolveErrorURL(const Json& settings, const TWKResourceLookup& pathForResource);
