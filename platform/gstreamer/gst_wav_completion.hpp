#pragma once
// The sizes of a WAV file whose writer stopped before its end (a full disk, an error of
// the input): wavenc writes placeholders first and the real sizes only at the end of
// the stream. Completing them from what reached the disk makes the file valid up to
// there; it writes only within the file's present size, so it works on a full disk.
#include <string>

namespace twk {

// Sets the RIFF and data sizes of the WAV file at `path` from its length (whole sample
// frames; a partial frame at the end is cut off). False when the file is no WAV file
// with a format and a data chunk, or cannot be changed.
bool completeWavSizes(const std::string& path);

}  // namespace twk
