#include "platform/gtk/dropped_files.hpp"

#include "platform/foundation/type_registry.hpp"

#include <sys/stat.h>

#include <filesystem>

namespace twk {
namespace {

constexpr std::string_view kDropPrefix = "/_app_drop_/";

std::int64_t lastModifiedMilliseconds(const std::string& file) {
  struct stat status {};
  if (stat(file.c_str(), &status) != 0) return 0;
  return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
}

std::string typeOf(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  return mimeTypeForExtension(extension).value_or("");
}

constexpr const char* kPageHalf = R"((function () {
  'use strict';
  // Whether the drag that came in last carries files, the files the program handed over
  // when it was let go, and the drop that waits for them.
  var coming = false, given = null, waiting = null;
  var settle = function (files) {
    var resolve = waiting;
    waiting = null;
    if (resolve) resolve(files);
  };
  Object.defineProperty(window, '__tanwickDroppedFiles', {value: Object.freeze({
    enter: function (carriesFiles) { settle([]); coming = carriesFiles; given = null; },
    drop: function (drag) { given = drag ? drag.files : []; settle(given); }
  })});
  // Files from another program come as a list of URLs, which WebKit shows as this type.
  var lacksItsFiles = function (event) {
    var transfer = event.dataTransfer;
    return !!(coming && transfer && transfer.files.length === 0 &&
              Array.prototype.indexOf.call(transfer.types, 'text/uri-list') >= 0);
  };
  var showFiles = function (event) {
    if (!lacksItsFiles(event)) return;
    var types = Array.prototype.slice.call(event.dataTransfer.types);
    if (types.indexOf('Files') < 0) types.push('Files');
    Object.defineProperty(event.dataTransfer, 'types', {value: Object.freeze(types)});
  };
  window.addEventListener('dragenter', showFiles, true);
  window.addEventListener('dragover', showFiles, true);
  window.addEventListener('drop', function (event) {
    var target = event.target;
    if (!lacksItsFiles(event) || (target instanceof HTMLInputElement && target.type === 'file')) return;
    coming = false;
    event.preventDefault();
    event.stopImmediatePropagation();
    var init = {bubbles: true, cancelable: true, composed: true, clientX: event.clientX, clientY: event.clientY,
                screenX: event.screenX, screenY: event.screenY, ctrlKey: event.ctrlKey, shiftKey: event.shiftKey,
                altKey: event.altKey, metaKey: event.metaKey};
    // The program hands the files over as the drop starts; a drop whose files never come
    // (the program found none it could read) goes on after a while with none.
    var files = given ? Promise.resolve(given) : new Promise(function (resolve) {
      settle([]);
      waiting = resolve;
      setTimeout(function () { if (waiting === resolve) settle([]); }, 5000);
    });
    files.then(function (described) {
      return Promise.all(described.map(function (file) {
        return fetch(file.url).then(function (response) {
          return response.ok ? response.blob() : null;
        }).then(function (blob) {
          return blob && new File([blob], file.name, {type: file.type, lastModified: file.lastModified});
        }, function () { return null; });
      }));
    }).then(function (made) {
      var transfer = new DataTransfer();
      made.forEach(function (file) { if (file) transfer.items.add(file); });
      init.dataTransfer = transfer;
      target.dispatchEvent(new DragEvent('drop', init));
    });
  }, true);
})();)";

}  // namespace

void DroppedFiles::enter(const std::string& drag, const std::vector<std::string>& paths) {
  drag_ = drag;
  files_.clear();
  dropped_ = false;
  for (const auto& path : paths) {
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) files_.push_back(path);
  }
}

Json DroppedFiles::drop() {
  dropped_ = true;
  Json described = Json::array();
  for (std::size_t index = 0; index < files_.size(); ++index) {
    const std::filesystem::path file(files_[index]);
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error) continue;  // gone since the drag came in: no File is made of it
    described.push_back({{"name", file.filename().string()},
                         {"type", typeOf(file)},
                         {"size", size},
                         {"lastModified", lastModifiedMilliseconds(files_[index])},
                         {"url", std::string(kDropPrefix) + drag_ + "/" + std::to_string(index)}});
  }
  if (described.empty()) return nullptr;
  return {{"files", described}};
}

std::optional<std::string> DroppedFiles::fileAt(std::string_view urlPath) const {
  if (!dropped_ || drag_.empty() || !isDropPath(urlPath)) return std::nullopt;
  urlPath.remove_prefix(kDropPrefix.size());
  if (!urlPath.starts_with(drag_) || urlPath.size() <= drag_.size() + 1 || urlPath[drag_.size()] != '/')
    return std::nullopt;
  urlPath.remove_prefix(drag_.size() + 1);
  std::size_t index = 0;
  for (const char digit : urlPath) {
    if (digit < '0' || digit > '9' || index > files_.size()) return std::nullopt;
    index = index * 10 + static_cast<std::size_t>(digit - '0');
  }
  if (index >= files_.size() || (urlPath.size() > 1 && urlPath.front() == '0')) return std::nullopt;
  return files_[index];
}

bool DroppedFiles::isDropPath(std::string_view urlPath) { return urlPath.starts_with(kDropPrefix); }

DroppedFiles& DroppedFiles::shared() {
  static DroppedFiles files;
  return files;
}

const char* droppedFilesPageScript() { return kPageHalf; }

std::string droppedFilesEnterStatement(bool carriesFiles) {
  return std::string("window.__tanwickDroppedFiles && window.__tanwickDroppedFiles.enter(") +
         (carriesFiles ? "true" : "false") + ");";
}

std::string droppedFilesDropStatement(const Json& drag) {
  // A file's name may be any bytes; the page gets those that are not UTF-8 as U+FFFD.
  return "window.__tanwickDroppedFiles && window.__tanwickDroppedFiles.drop(" +
         drag.dump(-1, ' ', false, Json::error_handler_t::replace) + ");";
}

}  // namespace twk
