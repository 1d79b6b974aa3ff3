#include "webview/url_scheme_handler.hpp"

#include "host/view_controller.hpp"
#include "platform/foundation/ascii_case.hpp"
#include "platform/foundation/container.hpp"
#include "platform/foundation/log.hpp"
#include "platform/foundation/type_registry.hpp"
#include "webview/byte_range.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <variant>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kAppFilePrefix = "/_app_file_";
constexpr const char* kFolderPage = "index.html";

std::string withoutEvery(std::string text, std::string_view piece) {
  for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at)) text.erase(at, piece.size());
  return text;
}

// `relative` under `root`, unless it climbs out of it through "..".
std::optional<fs::path> inside(const fs::path& root, const std::string& relative) {
  fs::path base = root.lexically_normal();
  if (base.filename().empty()) base = base.parent_path();
  const fs::path candidate = (base / fs::path(relative).relative_path()).lexically_normal();
  auto [baseEnd, candidateEnd] = std::mismatch(base.begin(), base.end(), candidate.begin(), candidate.end());
  if (baseEnd != base.end()) return std::nullopt;
  return candidate;
}

bool isDirectory(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// The index.html of the web folder's folder that `url` names with a final "/", if it has one.
std::optional<fs::path> folderPage(const fs::path& www, const twk::Url& url) {
  if (!url.percentEncodedPath().empty() && !url.percentEncodedPath().ends_with('/')) return std::nullopt;
  auto folder = inside(www, url.path());
  if (!folder) return std::nullopt;
  std::error_code error;
  if (!fs::is_regular_file(*folder / kFolderPage, error)) return std::nullopt;
  return *folder / kFolderPage;
}

std::optional<std::uint64_t> regularFileSize(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  const auto size = fs::file_size(path, error);
  if (error) return std::nullopt;
  return size;
}

bool readable(const fs::path& path) { return std::ifstream(path, std::ios::binary).is_open(); }

// A range of a file that the task reads as the web view asks for it.
struct FileRange {
  fs::path path;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

// What an answer carries: pieces of bytes and ranges of files, in order.
class Body {
 public:
  Body() = default;
  explicit Body(FileRange range) { append(std::move(range)); }

  void append(std::string bytes) {
    size_ += bytes.size();
    if (!pieces_.empty() && std::holds_alternative<std::string>(pieces_.back())) {
      std::get<std::string>(pieces_.back()) += bytes;
    } else {
      pieces_.emplace_back(std::move(bytes));
    }
  }
  void append(FileRange range) {
    size_ += range.length;
    pieces_.emplace_back(std::move(range));
  }
  std::uint64_t size() const { return size_; }

  void sendTo(twk::URLSchemeTask& task) const {
    for (const auto& piece : pieces_) {
      if (const auto* bytes = std::get_if<std::string>(&piece)) {
        if (!bytes->empty()) task.didReceiveData(*bytes);
      } else if (const auto& range = std::get<FileRange>(piece); range.length > 0) {
        task.didReceiveFile(range.path.string(), range.offset, range.length);
      }
    }
  }

 private:
  std::vector<std::variant<std::string, FileRange>> pieces_;
  std::uint64_t size_ = 0;
};

// The whole file; absent when it is not a regular file that can be read.
std::optional<Body> wholeFile(const fs::path& path) {
  auto size = regularFileSize(path);
  if (!size || !readable(path)) return std::nullopt;
  return Body(FileRange{path, 0, *size});
}

twk::URLResponse httpResponse(const twk::Url& url, const std::string& mimeType, int status,
                              std::vector<std::pair<std::string, std::string>> headerFields,
                              const std::optional<Body>& body) {
  twk::URLResponse response{url, mimeType};
  response.statusCode = status;
  response.headerFields = std::move(headerFields);
  if (body) response.expectedContentLength = static_cast<std::int64_t>(body->size());
  return response;
}

// A HEAD request is told everything a GET would be, except the body.
void answer(twk::URLSchemeTask& task, const twk::URLResponse& response, const std::optional<Body>& body) {
  task.didReceiveResponse(response);
  if (body && task.HTTPMethod() != "HEAD") body->sendTo(task);
  task.didFinish();
}

// A desktop has no sandbox that keeps an application out of its user's files, so the
// device-file path reaches only the application's own: its data container and its
// bundle. Links are followed before the test, so none leads out.
bool isApplicationFile(const fs::path& file, const std::string& bundleDirectory) {
  std::vector<std::string> roots{bundleDirectory};
  if (auto container = twk::Container::current()) roots.push_back(container->homeDirectory());
  std::error_code error;
  const fs::path resolved = fs::weakly_canonical(file, error);
  if (error) return false;
  for (const auto& root : roots) {
    if (root.empty()) continue;
    const fs::path base = fs::weakly_canonical(root, error);
    if (error) continue;
    const auto [baseEnd, fileEnd] = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
    if (baseEnd == base.end()) return true;
  }
  return false;
}
// Only the application's own frames may embed its pages: a page that a foreign frame
// embeds would hold the plug-ins under a URL the foreign page chose.
constexpr const char* kFrameAncestorsPolicy = "frame-ancestors 'self'";

// The page's own files: 200 with the file, or 404 without a body; either way exactly
// these three header fields.
void answerFile(twk::URLSchemeTask& task, const twk::Url& url, const std::string& mimeType,
                const std::optional<fs::path>& file) {
  auto body = file ? wholeFile(*file) : std::nullopt;
  answer(task,
         httpResponse(url, mimeType, body ? 200 : 404,
                      {{"Content-Type", mimeType},
                       {"Cache-Control", "no-cache"},
                       {"Content-Security-Policy", kFrameAncestorsPolicy}},
                      body),
         body);
}

// Separates the parts of an answer to several ranges; a file's bytes may hold it too, which
// the parts' lengths in their Content-Range make harmless to a reader that counts.
constexpr const char* kByteRangesBoundary = "tanwick-byte-ranges-7d1f3a9c";

// Media files: with their length, and in the byte ranges asked for.
void answerMedia(twk::URLSchemeTask& task, const twk::Url& url, const std::string& mimeType,
                 const std::optional<fs::path>& file) {
  auto size = file ? regularFileSize(*file) : std::nullopt;
  if (!size) {
    answerFile(task, url, mimeType, std::nullopt);
    return;
  }
  std::vector<TWKByteRange> ranges;
  const auto rangeHeader = task.request().valueForHTTPHeaderField("Range");
  const std::string length = std::to_string(*size);
  const auto request = twk::parseByteRanges(rangeHeader, *size, ranges);
  if (request == TWKRangeRequest::Unsatisfiable) {
    answer(
        task,
        httpResponse(url, mimeType, 416,
                     {{"Content-Type", mimeType}, {"Content-Range", "bytes */" + length}, {"Accept-Ranges", "bytes"}},
                     Body()),
        std::nullopt);
    return;
  }
  if (!readable(*file)) {
    answerFile(task, url, mimeType, std::nullopt);
    return;
  }
  const auto range = [&](const TWKByteRange& part) { return FileRange{*file, part.first, part.length()}; };
  const auto contentRange = [&](const TWKByteRange& part) {
    return "bytes " + std::to_string(part.first) + "-" + std::to_string(part.last) + "/" + length;
  };
  if (request == TWKRangeRequest::Whole) {
    const Body body(FileRange{*file, 0, *size});
    answer(
        task,
        httpResponse(
            url, mimeType, 200,
            {{"Content-Type", mimeType}, {"Content-Length", std::to_string(body.size())}, {"Accept-Ranges", "bytes"}},
            body),
        body);
  } else if (ranges.size() == 1) {
    const Body body(range(ranges[0]));
    answer(task,
           httpResponse(url, mimeType, 206,
                        {{"Content-Type", mimeType},
                         {"Content-Length", std::to_string(body.size())},
                         {"Content-Range", contentRange(ranges[0])},
                         {"Accept-Ranges", "bytes"}},
                        body),
           body);
  } else {
    // Several ranges: one multipart body, each part with its own range.
    Body body;
    for (const auto& part : ranges) {
      body.append(std::string("--") + kByteRangesBoundary + "\r\nContent-Type: " + mimeType +
                  "\r\nContent-Range: " + contentRange(part) + "\r\n\r\n");
      body.append(range(part));
      body.append("\r\n");
    }
    body.append(std::string("--") + kByteRangesBoundary + "--\r\n");
    const std::string multipart = std::string("multipart/byteranges; boundary=") + kByteRangesBoundary;
    answer(
        task,
        httpResponse(
            url, multipart, 206,
            {{"Content-Type", multipart}, {"Content-Length", std::to_string(body.size())}, {"Accept-Ranges", "bytes"}},
            body),
        body);
  }
}

}  // namespace

TWKURLSchemeHandler::TWKURLSchemeHandler(std::weak_ptr<TWKViewController> viewController)
    : viewController_(std::move(viewController)) {}

void TWKURLSchemeHandler::startURLSchemeTask(twk::WebView&, const std::shared_ptr<twk::URLSchemeTask>& task) {
  const twk::Url& url = task->request().url;
  const std::string extension = url.pathExtension();
  const std::string mimeType = getMimeType(extension);

  std::optional<fs::path> file;
  auto host = viewController_.lock();
  if (host && host->appScheme() == url.scheme()) {
    const std::string path = url.path();
    const auto www = host->pathForBundleResource(host->wwwFolderName(), "", "");
    if (path.starts_with(kAppFilePrefix)) {
      const std::string devicePath = withoutEvery(path, kAppFilePrefix);
      if (!devicePath.empty() && !isApplicationFile(devicePath, host->bundleDirectory())) {
        twk::log("Refused %@: only files of the application's data container and bundle are served",
                 url.absoluteString());
        answer(*task,
               httpResponse(url, mimeType, 403, {{"Content-Type", mimeType}, {"Cache-Control", "no-cache"}}, Body()),
               std::nullopt);
        return;
      }
      if (!devicePath.empty()) file = fs::path(devicePath);
    } else if (www && (path.empty() || extension.empty())) {
      // A folder's page is its index.html, as web servers serve it. Every other
      // extension-less path is a client-side route: the start page (its own query and
      // fragment are not part of the file), itself a folder's page when it names a folder.
      file = folderPage(*www, url);
      if (!file) {
        const std::string& startPage = host->startPage();
        file = inside(*www, startPage.substr(0, startPage.find_first_of("?#")));
        if (file && isDirectory(*file)) file = *file / kFolderPage;
      }
    } else if (www) {
      file = inside(*www, path);
    }
  }

  // Players ask for ranges of every audio and video type, not only of the listed ones.
  if (isMediaExtension(extension) || mimeType.starts_with("audio/") || mimeType.starts_with("video/")) {
    answerMedia(*task, url, mimeType, file);
  } else {
    answerFile(*task, url, mimeType, file);
  }
}

std::string TWKURLSchemeHandler::getMimeType(const std::string& fileExtension) {
  if (fileExtension.empty()) return "text/html";
  return twk::mimeTypeForExtension(fileExtension).value_or("application/octet-stream");
}

bool TWKURLSchemeHandler::isMediaExtension(const std::string& pathExtension) {
  static constexpr std::array<std::string_view, 11> media = {"m4v", "mov",  "mp4", "aac", "ac3", "aiff",
                                                             "au",  "flac", "m4a", "mp3", "wav"};
  const std::string lowered = twk::lowercase(pathExtension);
  return std::find(media.begin(), media.end(), lowered) != media.end();
}
