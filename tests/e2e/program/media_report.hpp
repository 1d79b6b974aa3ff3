#pragma once
// What GStreamer's own discoverer tool says of a media file the program wrote: an
// independent reading of its container, streams and length.
#include <filesystem>
#include <string>

namespace e2e {

// gst-discoverer-1.0's report on `file`; empty when the tool cannot run.
std::string discovererReport(const std::filesystem::path& file);

// Seconds of the report's "Duration: H:MM:SS.fraction", or -1 without one.
double discoveredSeconds(const std::string& report);

}  // namespace e2e
