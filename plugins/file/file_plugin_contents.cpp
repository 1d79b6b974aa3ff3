#include "platform/foundation/log.hpp"
#include "plugins/file/command_arguments.hpp"
#include "plugins/file/file_error.hpp"
#include "plugins/file/file_plugin.hpp"
#include "plugins/file/file_read_answers.hpp"
#include "plugins/file/text_encoding.hpp"

#include <cctype>
#include <span>

namespace {

// The length test turns away "utf8" and a missing name before the copy is made. The cast to
// unsigned char is needed because toupper is undefined for negative values other than EOF.
bool isUTF8Name(const std::optional<std::string>& encoding) {
  if (!encoding || encoding->size() != 5) return false;
  std::string upper = *encoding;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper == "UTF-8";
}

// A view, not a copy: the text must outlive the span.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

void TWKFile::readRange(const TWKInvokedUrlCommand& command, size_t startIndex, SinkMaker makeSink) {
  const auto answer = answerFor(command);
  const auto argument = twk::stringArgument(command, 0);
  const TWKFilesystemURL url = argument ? fileSystemURLforArg(*argument) : TWKFilesystemURL();
  auto fileSystem = filesystemForURL(url);
  if (!fileSystem) return answer(twk::fileErrorResult(TWKCommandStatusIOError, NOT_FOUND_ERR));
  const std::int64_t start = twk::integerArgument(command, startIndex);
  const std::int64_t end = twk::integerArgument(command, startIndex + 1);
  runInBackground([=] { fileSystem->streamFileAtURL(url, start, end, makeSink(answer)); });
}

void TWKFile::readAsText(const TWKInvokedUrlCommand& command) {
  const auto argument = twk::stringArgument(command, 0);
  const bool named = argument && filesystemForURL(fileSystemURLforArg(*argument));
  if (named && !isUTF8Name(twk::stringArgument(command, 1))) {
    twk::log("Only UTF-8 encodings are currently supported by readAsText");
    return answerFor(command)(twk::fileErrorResult(TWKCommandStatusIOError, ENCODING_ERR));
  }
  readRange(command, 2, &twk::textReadAnswer);
}

void TWKFile::readAsDataURL(const TWKInvokedUrlCommand& command) { readRange(command, 1, &twk::dataURLReadAnswer); }

void TWKFile::readAsArrayBuffer(const TWKInvokedUrlCommand& command) {
  readRange(command, 1, &twk::arrayBufferReadAnswer);
}

void TWKFile::readAsBinaryString(const TWKInvokedUrlCommand& command) {
  readRange(command, 1, &twk::binaryStringReadAnswer);
}

void TWKFile::truncate(const TWKInvokedUrlCommand& command) {
  const auto answer = answerFor(command);
  const auto argument = twk::stringArgument(command, 0);
  const TWKFilesystemURL url = argument ? fileSystemURLforArg(*argument) : TWKFilesystemURL();
  auto fileSystem = filesystemForURL(url);
  if (!fileSystem) return answer(TWKPluginResult::resultWithStatus(TWKCommandStatusNoResult));
  const auto position = static_cast<std::uint64_t>(twk::integerArgument(command, 1));
  runInBackground([=] { answer(fileSystem->truncateFileAtURL(url, position)); });
}

void TWKFile::write(const TWKInvokedUrlCommand& command) {
  const auto answer = answerFor(command);
  const Json& arguments = command.arguments();
  const Json* data = arguments.is_array() && arguments.size() > 1 ? &arguments[1] : nullptr;
  // Refused before anything happens to the file, so a wrong call loses no content.
  if (!data || !(data->is_string() || data->is_binary())) {
    return answer(TWKPluginResult::resultWithStatusMessageAsString(TWKCommandStatusError, "Invalid parameter type"));
  }
  const auto argument = twk::stringArgument(command, 0);
  const TWKFilesystemURL url = argument ? fileSystemURLforArg(*argument) : TWKFilesystemURL();
  auto fileSystem = filesystemForURL(url);
  if (!fileSystem) return answer(TWKPluginResult::resultWithStatus(TWKCommandStatusNoResult));
  const auto position = static_cast<std::uint64_t>(twk::integerArgument(command, 2));
  // The background write reads the command's own arguments: no copy of the content.
  auto shared = command.sharedArguments();
  runInBackground([=] {
    const Json* content = &(*shared)[1];
    const auto writeBytes = [&](std::span<const std::uint8_t> bytes) {
      // New content for the whole file replaces it in one step (old content or new,
      // whatever happens on the way); elsewhere everything from the position on goes
      // first and the bytes are added at the end, and a failed addition takes back
      // only what it added.
      if (position == 0 && !bytes.empty()) return answer(fileSystem->writeToFileAtURL(url, bytes, false));
      fileSystem->truncateFileAtURL(url, position);
      answer(fileSystem->writeToFileAtURL(url, bytes, true));
    };
    if (content->is_binary()) return writeBytes(content->get_binary());
    const std::string& text = content->get_ref<const std::string&>();
    if (twk::isValidUTF8(text)) return writeBytes(bytesOf(text));
    writeBytes(bytesOf(twk::utf8ReplacingInvalid(text)));
  });
}
