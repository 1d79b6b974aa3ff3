#pragma once
// Text written into XML (config.xml, property lists, AppStream metainfo, HTML, SVG).
#include <string>

namespace twk {

// `text` with & < > " ' as entities, so that it stays text wherever it is put: between
// tags or inside an attribute's quotes.
std::string xmlEscaped(const std::string& text);

}  // namespace twk
