#include "plugins/file/filesystem_url_protocol.hpp"

#include "plugins/file/file_error.hpp"
#include "plugins/file/file_plugin.hpp"

// Turns a filesystem's read into the client's calls. It holds the protocol weakly:
// once the loading side has let the load go, nothing is delivered.
class TWKFilesystemURLProtocol::Delivery : public TWKFileReadSink {
 public:
  explicit Delivery(std::weak_ptr<TWKFilesystemURLProtocol> protocol) : protocol_(std::move(protocol)) {}

  void willReceive(std::uint64_t length, const std::optional<std::string>& mimeType) override {
    auto protocol = live();
    if (!protocol) return;
    TWKHTTPURLResponse response = responseFor(*protocol, 200);
    if (mimeType) response.headerFields["Content-Type"] = *mimeType;
    response.expectedContentLength = length;
    protocol->client_->didReceiveResponse(response, TWKURLCacheStoragePolicy::NotAllowed);
    // From here on `finish` may no longer answer 404, because the client has its one response.
    responded_ = true;
  }

  bool receive(std::span<const std::uint8_t> bytes) override {
    auto protocol = live();
    // False tells the reading side to give up; this is how a stop ends a read early.
    if (!protocol) return false;
    protocol->client_->didLoadData(bytes);
    return true;
  }

  bool takesFiles() const override { return true; }

  void receiveFile(twk::FileHandle file, std::uint64_t offset, std::uint64_t length) override {
    if (auto protocol = live()) protocol->client_->didLoadFile(std::move(file), offset, length);
  }

  // Without an earlier `willReceive` the answer is a 404 whatever the code, even 0, and it still
  // ends with `didFinishLoading`. After a response, a nonzero code becomes a failure, which
  // replaces the normal end.
  void finish(int errorCode) override {
    auto protocol = live();
    if (!protocol) return;
    if (!responded_) {
      protocol->client_->didReceiveResponse(responseFor(*protocol, 404), TWKURLCacheStoragePolicy::NotAllowed);
    } else if (errorCode != 0) {
      return protocol->client_->didFailWithError("The file could not be read to its end.");
    }
    protocol->client_->didFinishLoading();
  }

 private:
  // The caller keeps the returned pointer for its whole call, so the protocol survives even if the
  // client drops it meanwhile.
  std::shared_ptr<TWKFilesystemURLProtocol> live() const {
    auto protocol = protocol_.lock();
    return protocol && !protocol->stopped_ ? protocol : nullptr;
  }

  static TWKHTTPURLResponse responseFor(const TWKFilesystemURLProtocol& protocol, int statusCode) {
    TWKHTTPURLResponse response;
    response.url = protocol.request_.url;
    response.statusCode = statusCode;
    response.headerFields["Cache-Control"] = "no-cache";
    return response;
  }

  std::weak_ptr<TWKFilesystemURLProtocol> protocol_;
  bool responded_ = false;
};

bool TWKFilesystemURLProtocol::canInitWithRequest(const twk::URLRequest& request) {
  return request.url.scheme() == "twkfile";
}

twk::URLRequest TWKFilesystemURLProtocol::canonicalRequestForRequest(const twk::URLRequest& request) { return request; }

bool TWKFilesystemURLProtocol::requestIsCacheEquivalent(const twk::URLRequest& a, const twk::URLRequest& b) {
  return a.url.resourceSpecifier() == b.url.resourceSpecifier();
}

std::shared_ptr<TWKFilesystemURLProtocol> TWKFilesystemURLProtocol::protocolWithRequest(
    twk::URLRequest request, std::shared_ptr<TWKURLProtocolClient> client) {
  // The constructor is private, so `make_shared` cannot reach it. Shared ownership is required:
  // without it `weak_from_this` in `startLoading` is empty and nothing is delivered.
  return std::shared_ptr<TWKFilesystemURLProtocol>(new TWKFilesystemURLProtocol(std::move(request), std::move(client)));
}

void TWKFilesystemURLProtocol::startLoading() {
  auto delivery = std::make_shared<Delivery>(weak_from_this());
  const auto url = TWKFilesystemURL::fileSystemURLWithURL(request_.url);
  auto plugin = TWKFile::shared();
  auto fileSystem = plugin ? plugin->filesystemForURL(url) : nullptr;
  if (!fileSystem) return delivery->finish(NOT_FOUND_ERR);
  fileSystem->streamFileAtURL(url, 0, -1, delivery);
}
