#pragma once
// Serves twkfile URLs to a URL-loading system (the web view's custom scheme handler):
// a load answers an HTTP-like response (200 with the file's bytes, or 404), found
// through the filesystems of the shared file plug-in.
//
// The loading side makes one protocol object per load with `protocolWithRequest`,
// calls `startLoading` on a thread that may block on the disk, and receives on its
// client, in order: one response, the body in pieces (a file's range, for a file on
// disk), and the end. Nothing is cached.
#include "platform/foundation/file_manager_handle.hpp"
#include "platform/foundation/url.hpp"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

struct TWKHTTPURLResponse {
  twk::Url url;
  int statusCode = 200;
  std::string httpVersion = "HTTP/1.1";
  std::map<std::string, std::string> headerFields;
  // The body's length when known before it is sent.
  std::optional<std::uint64_t> expectedContentLength;
};

enum class TWKURLCacheStoragePolicy { Allowed, AllowedInMemoryOnly, NotAllowed };

class TWKURLProtocolClient {
 public:
  virtual ~TWKURLProtocolClient() = default;
  virtual void didReceiveResponse(const TWKHTTPURLResponse& response, TWKURLCacheStoragePolicy policy) = 0;
  // The next piece of the body.
  virtual void didLoadData(std::span<const std::uint8_t> data) = 0;
  // The next piece of the body is `length` bytes of the open `file` from `offset`, read
  // by whoever wants them when they want them (a file on disk is never held in memory).
  virtual void didLoadFile(twk::FileHandle file, std::uint64_t offset, std::uint64_t length) = 0;
  virtual void didFinishLoading() = 0;
  // The body broke off after the response was sent (the disk failed while reading).
  virtual void didFailWithError(const std::string& description) = 0;
};

class TWKFilesystemURLProtocol : public std::enable_shared_from_this<TWKFilesystemURLProtocol> {
 public:
  // Claims exactly the requests whose scheme is "twkfile" (compared case-sensitively).
  static bool canInitWithRequest(const twk::URLRequest& request);
  static twk::URLRequest canonicalRequestForRequest(const twk::URLRequest& request);
  // Equal when everything after the scheme and its colon is equal.
  static bool requestIsCacheEquivalent(const twk::URLRequest& a, const twk::URLRequest& b);

  static std::shared_ptr<TWKFilesystemURLProtocol> protocolWithRequest(twk::URLRequest request,
                                                                       std::shared_ptr<TWKURLProtocolClient> client);

  // Reads and answers; for files on disk this returns when the whole body was delivered.
  void startLoading();
  // Nothing more reaches the client; a read in progress ends at its next piece.
  void stopLoading() { stopped_ = true; }

 private:
  class Delivery;

  TWKFilesystemURLProtocol(twk::URLRequest request, std::shared_ptr<TWKURLProtocolClient> client)
      : request_(std::move(request)), client_(std::move(client)) {}

  twk::URLRequest request_;
  std::shared_ptr<TWKURLProtocolClient> client_;
  std::atomic<bool> stopped_{false};
};
