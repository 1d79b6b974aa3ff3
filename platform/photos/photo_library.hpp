#pragma once
// The photo library: the pictures and videos in one directory tree (the user's XDG
// pictures folder by default), each addressed by an assets-library URL
//   assets-library://asset/asset.<EXT>?id=<identifier>&ext=<EXT>
// whose identifier is derived from the file's path inside the directory, so it stays
// the same between runs and never names anything outside the library. The derivation is
// keyed with a secret of the application's own (HMAC-SHA-256), so that no page can work
// out the URL of a picture from its name.
#include "platform/foundation/url.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twk {

struct PhotoAsset {
  std::string identifier;
  // The file on disk.
  std::string path;
  std::string filename;
  std::uint64_t size = 0;
  std::optional<std::chrono::system_clock::time_point> date;
  std::optional<std::string> mimeType;

  Url url() const;
};

class PhotoLibrary {
 public:
  // $XDG_PICTURES_DIR, else the pictures folder of the user's XDG directory settings,
  // else ~/Pictures.
  static std::string defaultDirectory();
  // The application's identifier key, kept in `folder` (made there, with the folder, on
  // first use; readable by its owner only). The program keeps it beside the permission
  // store, where no page reads it. Where it can be neither read nor kept, a key for this run alone,
  // with a log line: the library's URLs then change at the next start.
  static std::string identifierKeyInFolder(const std::string& folder);

  PhotoLibrary(std::string directory, std::string identifierKey);
  // The key is asked for when an identifier is first derived, so that a library nobody
  // reads makes no key.
  PhotoLibrary(std::string directory, std::function<std::string()> identifierKey);

  std::string identifierForRelativePath(std::string_view relativePath) const;

  const std::string& directory() const { return directory_; }

  // The asset an assets-library URL names (by its "id" query item), nothing when there
  // is none, or a failure when the library cannot be read.
  struct Lookup {
    std::optional<PhotoAsset> asset;
    std::optional<std::string> failure;
  };
  Lookup assetForURL(const Url& url) const;

  struct Listing {
    std::vector<PhotoAsset> assets;
    std::optional<std::string> failure;
  };
  // Every asset, ordered by path.
  Listing allAssets() const;

  // Adds a picture as a new file at the top of the library in `directory` (made when
  // missing): the first free "photo_NNN.<extension>", never replacing a file. Its path, or
  // the failure.
  struct Added {
    std::optional<std::string> path;
    std::optional<std::string> failure;
  };
  static Added addPicture(const std::string& directory, std::string_view bytes, std::string_view extension);

 private:
  // Walks the directory, remembering where each identifier lives; the failure when the
  // directory cannot be read.
  std::optional<std::string> scan() const;
  std::optional<PhotoAsset> assetAtRelativePath(const std::string& relativePath) const;

  const std::string& identifierKey() const;

  std::string directory_;
  std::function<std::string()> identifierKeySource_;
  mutable std::once_flag identifierKeyMade_;
  mutable std::string identifierKey_;
  mutable std::mutex mutex_;
  mutable std::map<std::string, std::string> relativePathsByIdentifier_;
};

}  // namespace twk
