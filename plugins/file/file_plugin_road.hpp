#pragma once
// The one road from other plug-ins (notification, media, capture) to the File plug-in:
// they find it by its service name and ask it for the path behind the File service's
// URL forms, here and nowhere else.
#include "host/command_delegate.hpp"
#include "plugins/file/file_plugin.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace twk {

// The host's File plug-in; null when there is no delegate or the host has none.
std::shared_ptr<TWKFile> filePlugin(const std::shared_ptr<TWKCommandDelegate>& delegate);

// The File service's own URL forms another plug-in may be handed.
enum class FileURLForm {
  None,
  Documents,  // documents://<path in the documents folder>
  Twkfile,    // twkfile://localhost/<filesystem name><full path>
};
FileURLForm fileURLForm(std::string_view text);

// The local path a documents:// or twkfile:// URL stands for: a documents:// URL in
// `documentsFolder`, a twkfile:// URL through the File plug-in's filesystems. Nothing
// for any other text, and for a twkfile:// URL that no filesystem of `file` (or no
// plug-in, when null) can name.
std::optional<std::string> pathForFileURL(std::string_view url, const TWKFile* file, std::string_view documentsFolder);
// The local path a twkfile:// URL stands for through the File plug-in's filesystems, for
// a plug-in that takes no documents:// URLs. Nothing for any other text, and for a URL
// that no filesystem of `file` (or no plug-in, when null) can name.
std::optional<std::string> pathForTwkfileURL(std::string_view url, const TWKFile* file);

}  // namespace twk
