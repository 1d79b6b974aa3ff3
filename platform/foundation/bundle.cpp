#include "platform/foundation/bundle.hpp"

#include "platform/foundation/log.hpp"
#include "platform/foundation/property_list.hpp"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace twk {
namespace {

// Guards the pointer, not the bundle: mainBundle hands out a shared reference, so a bundle that is
// replaced lives on for those still holding it.
std::mutex mainBundleMutex;
std::shared_ptr<Bundle> mainBundleInstance;

std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The user's language from $LANG ("de_DE.UTF-8" -> "de").
std::optional<std::string> userLanguage() {
  const char* lang = std::getenv("LANG");
  if (!lang) return std::nullopt;
  std::string language(lang);
  // Without a separator the search gives npos and substr keeps the whole text. "C.UTF-8" becomes
  // "C", which counts as no language.
  language = language.substr(0, language.find_first_of("_.@"));
  if (language.empty() || language == "C" || language == "POSIX") return std::nullopt;
  return language;
}

// 0xE9 takes the two-byte branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
void appendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Walks the text once with the cursor `at_`; each helper moves it past what it accepted. The text
// is held by reference and must outlive the reader, and since the cursor is not reset, a reader
// serves for one `read`.
class StringTableReader {
 public:
  explicit StringTableReader(const std::string& text) : text_(text) {}

  std::optional<std::map<std::string, std::string>> read() {
    std::map<std::string, std::string> table;
    for (;;) {
      if (!skipSpaceAndComments()) return std::nullopt;
      // The end is accepted only where a key could start, so a text that breaks off inside a pair
      // is malformed while an empty one gives an empty table.
      if (at_ == text_.size()) return table;
      auto key = quoted();
      if (!key || !skipSpaceAndComments() || !expect('=') || !skipSpaceAndComments()) return std::nullopt;
      auto value = quoted();
      if (!value || !skipSpaceAndComments() || !expect(';')) return std::nullopt;
      // A key repeated within one file takes its last value.
      table[*key] = *value;
    }
  }

 private:
  // False only for a block comment that is not closed; reaching the end of the text is fine.
  bool skipSpaceAndComments() {
    while (at_ < text_.size()) {
      if (std::isspace(static_cast<unsigned char>(text_[at_]))) {
        ++at_;
      } else if (text_.compare(at_, 2, "//") == 0) {
        at_ = text_.find('\n', at_);
        // A line comment may end the text without a newline. The cursor must then be the size, not
        // npos, for the end check in `read` to match.
        if (at_ == std::string::npos) at_ = text_.size();
      } else if (text_.compare(at_, 2, "/*") == 0) {
        const size_t close = text_.find("*/", at_ + 2);
        if (close == std::string::npos) return false;
        at_ = close + 2;
      } else {
        break;
      }
    }
    return true;
  }

  bool expect(char c) {
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }

  std::optional<std::string> quoted() {
    if (!expect('"')) return std::nullopt;
    std::string out;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return std::nullopt;
      const char escaped = text_[at_++];
      switch (escaped) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'U':
        case 'u': {
          if (at_ + 4 > text_.size()) return std::nullopt;
          const std::string hex = text_.substr(at_, 4);
          char* end = nullptr;
          const unsigned code = static_cast<unsigned>(std::strtoul(hex.c_str(), &end, 16));
          if (end != hex.c_str() + 4) return std::nullopt;
          appendUtf8(out, code);
          at_ += 4;
          break;
        }
        // Any other character stands for itself, which covers the escaped quote and backslash.
        default: out += escaped;
      }
    }
    return std::nullopt;
  }

  const std::string& text_;
  size_t at_ = 0;
};

}  // namespace

std::optional<std::map<std::string, std::string>> parseStringTable(const std::string& text) {
  return StringTableReader(text).read();
}

std::shared_ptr<Bundle> Bundle::bundleWithPath(const std::string& path) {
  std::error_code error;
  // With the error_code form, a path that cannot be examined counts as no directory instead of
  // throwing.
  if (!fs::is_directory(path, error)) return nullptr;
  return std::shared_ptr<Bundle>(new Bundle(fs::absolute(path).lexically_normal().string()));
}

Bundle::Bundle(std::string path) : path_(std::move(path)) {
  if (!path_.empty() && path_.size() > 1 && path_.back() == '/') path_.pop_back();
  const fs::path infoPath = fs::path(path_) / "Info.plist";
  std::error_code error;
  // Resource bundles often have none; the program says so for its main bundle.
  if (!fs::exists(infoPath, error)) return;
  auto info = readPropertyListFile(infoPath.string());
  if (!info || !info->is_object()) {
    log("Bundle %@ has a malformed Info.plist: %@", path_, info ? std::string("not a dictionary") : info.error());
    return;
  }
  info_ = std::move(info).releaseValue();
}

std::shared_ptr<Bundle> Bundle::mainBundle() {
  std::lock_guard lock(mainBundleMutex);
  return mainBundleInstance;
}

void Bundle::setMainBundle(std::shared_ptr<Bundle> bundle) {
  std::lock_guard lock(mainBundleMutex);
  mainBundleInstance = std::move(bundle);
}

std::shared_ptr<Bundle> Bundle::pluginBundle(const std::string& className) {
  auto main = mainBundle();
  // A plain file of that name also ends in null, as bundleWithPath accepts directories only.
  auto path = main ? main->pathForResource(className, "bundle") : std::nullopt;
  return path ? bundleWithPath(*path) : nullptr;
}

Url Bundle::bundleURL() const { return Url::fileURLWithPath(path_, true); }

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& type,
                                                   const std::string& directory) const {
  // With both empty the path would be the folder itself, which exists and would pass for a
  // resource.
  if (name.empty() && type.empty()) return std::nullopt;
  std::string file = name;
  // "xml" and ".xml" both work as the type.
  if (!type.empty()) file += (type.front() == '.' ? "" : ".") + type;
  fs::path path = fs::path(path_);
  if (!directory.empty()) path /= directory;
  path /= file;
  std::error_code error;
  if (!fs::exists(path, error)) return std::nullopt;
  return path.lexically_normal().string();
}

std::optional<Url> Bundle::URLForResource(const std::string& name, const std::string& type,
                                          const std::string& directory) const {
  auto path = pathForResource(name, type, directory);
  if (!path) return std::nullopt;
  std::error_code error;
  // Tells the URL whether it names a directory, which then ends in a slash.
  return Url::fileURLWithPath(*path, fs::is_directory(*path, error));
}

std::optional<Json> Bundle::objectForInfoDictionaryKey(const std::string& key) const {
  auto it = info_.find(key);
  if (it == info_.end()) return std::nullopt;
  return *it;
}

std::optional<std::string> Bundle::stringForInfoDictionaryKey(const std::string& key) const {
  auto value = objectForInfoDictionaryKey(key);
  if (!value || !value->is_string() || value->get<std::string>().empty()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<std::string> Bundle::bundleIdentifier() const {
  // An empty identifier is returned as an empty text, unlike in stringForInfoDictionaryKey, which
  // treats it as absent.
  auto id = objectForInfoDictionaryKey("CFBundleIdentifier");
  if (!id || !id->is_string()) return std::nullopt;
  return id->get<std::string>();
}

// The returned reference is used after the lock is released. That holds because map entries stay
// in place when others are added and nothing here removes or changes one; keep it so. A later
// change of $LANG or of the files does not reach a table already kept.
const std::map<std::string, std::string>& Bundle::stringTable(const std::string& table) const {
  std::lock_guard lock(tablesMutex_);
  auto cached = tables_.find(table);
  if (cached != tables_.end()) return cached->second;

  // Later places fill in only the keys that earlier, more specific ones lack.
  std::vector<fs::path> places;
  if (auto language = userLanguage()) places.push_back(fs::path(path_) / (*language + ".lproj"));
  places.push_back(fs::path(path_) / "Base.lproj");
  places.emplace_back(path_);
  std::map<std::string, std::string> merged;
  for (const fs::path& place : places) {
    const fs::path file = place / (table + ".strings");
    auto text = readFile(file);
    if (!text) continue;
    auto entries = parseStringTable(*text);
    if (!entries) {
      log("String table %@ is malformed and was skipped.", file.string());
      continue;
    }
    // insert leaves keys that are already present alone, so the order of `places` decides: with
    // "play" in both Base.lproj and the top folder, the Base text stays.
    merged.insert(entries->begin(), entries->end());
  }
  // A table found in no place is kept too, as an empty map, so the files are not looked for again.
  return tables_.emplace(table, std::move(merged)).first->second;
}

std::optional<std::string> Bundle::localizedStringForKey(const std::string& key, const std::string& table) const {
  const auto& strings = stringTable(table);
  auto it = strings.find(key);
  if (it == strings.end()) return std::nullopt;
  return it->second;
}

}  // namespace twk
