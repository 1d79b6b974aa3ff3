#pragma once
// The page's four ways of reading a range, each a sink that renders the bytes as they
// arrive and answers once: as UTF-8 text, as a data URL, as an array buffer, or as a
// string of one character per byte. A failed read answers status 6 with its code.
#include "host/plugin_result.hpp"
#include "plugins/file/file_read_sink.hpp"

#include <functional>
#include <memory>

using TWKFileAnswer = std::function<void(TWKPluginResult::Ptr)>;

namespace twk {

// Bytes that are not UTF-8 answer status 6 with ENCODING_ERR.
std::shared_ptr<TWKFileReadSink> textReadAnswer(TWKFileAnswer answer);
// "data:<type>;base64,<Base64>"; "application/octet-stream" when the read gives no type.
std::shared_ptr<TWKFileReadSink> dataURLReadAnswer(TWKFileAnswer answer);
std::shared_ptr<TWKFileReadSink> arrayBufferReadAnswer(TWKFileAnswer answer);
// Each byte becomes the character of the same number (U+0000 to U+00FF).
std::shared_ptr<TWKFileReadSink> binaryStringReadAnswer(TWKFileAnswer answer);

}  // namespace twk
