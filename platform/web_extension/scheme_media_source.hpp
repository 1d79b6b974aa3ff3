#pragma once
// A GStreamer source for media URLs of the application's scheme, inside WebKit's web
// process. WebKit's media player hands URLs it does not load itself to GStreamer as they
// are, and GStreamer knows no source for the application's scheme, so the bundle's audio
// and video could not play under it. This element reads the file of the web folder the URL
// names (the web process may read the bundle: it is in its sandbox, read-only), with byte
// seeking as a file source has.
#include <string>

namespace twk {

// Registers the element for URLs of `scheme`, reading under `wwwFolder`. Once per process.
void registerSchemeMediaSource(const std::string& scheme, const std::string& wwwFolder);

}  // namespace twk
