#pragma once
// What the GStreamer backend's tests share: audio fixtures made with gst-launch-1.0 at
// test time, the discoverer's reading of a file, and a loopback HTTP server.
#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace twk::testing {

// Runs one gst-launch-1.0 pipeline; true when it ran to its end.
inline bool gstLaunch(const std::string& pipeline) {
  return std::system(("gst-launch-1.0 -q " + pipeline + " > /dev/null 2>&1").c_str()) == 0;
}

// 1.5 s of a sine wave, encoded for the extension of `path` ("wav", "mp3", "ogg", "m4a").
inline bool makeToneFile(const std::string& path) {
  const std::string source = "audiotestsrc samplesperbuffer=441 num-buffers=150 ! audio/x-raw,rate=44100,channels=1 ! ";
  const std::string extension = path.substr(path.rfind('.') + 1);
  std::string encoder;
  if (extension == "wav") encoder = "wavenc";
  // With the header that tells an MP3's length, as encoders write it.
  if (extension == "mp3") encoder = "audioconvert ! lamemp3enc ! xingmux ! id3v2mux";
  if (extension == "ogg") encoder = "audioconvert ! vorbisenc ! oggmux";
  if (extension == "m4a") encoder = "audioconvert ! avenc_aac ! mp4mux";
  return !encoder.empty() && gstLaunch(source + encoder + " ! filesink location=" + path);
}

struct Discovered {
  double duration = 0;
  std::string container;  // the container's caps, "" without one
  std::string audio;      // the first audio stream's caps
};

// What the discoverer reads from a file; nothing when it cannot read it.
inline std::optional<Discovered> discover(const std::string& path) {
  GstDiscoverer* discoverer = gst_discoverer_new(10 * GST_SECOND, nullptr);
  gchar* uri = gst_filename_to_uri(path.c_str(), nullptr);
  GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri, nullptr);
  g_free(uri);
  std::optional<Discovered> found;
  if (info && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
    found.emplace();
    found->duration = static_cast<double>(gst_discoverer_info_get_duration(info)) / GST_SECOND;
    auto capsText = [](GstDiscovererStreamInfo* stream) {
      GstCaps* caps = gst_discoverer_stream_info_get_caps(stream);
      gchar* text = caps ? gst_caps_to_string(caps) : nullptr;
      std::string result = text ? text : "";
      g_free(text);
      if (caps) gst_caps_unref(caps);
      return result;
    };
    GstDiscovererStreamInfo* top = gst_discoverer_info_get_stream_info(info);
    if (top && GST_IS_DISCOVERER_CONTAINER_INFO(top)) found->container = capsText(top);
    if (top) gst_discoverer_stream_info_unref(top);
    GList* audio = gst_discoverer_info_get_audio_streams(info);
    if (audio) found->audio = capsText(static_cast<GstDiscovererStreamInfo*>(audio->data));
    gst_discoverer_stream_info_list_free(audio);
  }
  if (info) gst_discoverer_info_unref(info);
  g_object_unref(discoverer);
  return found;
}

inline std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// An HTTP/1.0 server on 127.0.0.1: each path answers with its body, "/missing" and
// unknown paths with 404; a body registered as cut sends its full length in the header
// but closes the connection halfway through. Only bodies registered with ranges say
// "Accept-Ranges: bytes" and answer a "Range: bytes=N-" request with the rest from N;
// the others answer every request with the whole body, as a server without ranges does.
class LoopbackHttpServer {
 public:
  LoopbackHttpServer() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(socket_, 8);
    socklen_t length = sizeof address;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackHttpServer() {
    stopping_ = true;
    ::shutdown(socket_, SHUT_RDWR);
    ::close(socket_);
    thread_.join();
  }

  void add(const std::string& path, std::string body, bool cut = false) { bodies_[path] = {std::move(body), cut}; }
  void addWithRanges(const std::string& path, std::string body) {
    bodies_[path] = {std::move(body), false};
    ranged_.insert(path);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  void serve() {
    while (!stopping_) {
      const int client = ::accept(socket_, nullptr, nullptr);
      if (client < 0) continue;
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<size_t>(got));
      }
      const auto start = request.find(' ') + 1;
      const std::string path = request.substr(start, request.find(' ', start) - start);
      auto found = bodies_.find(path);
      std::string answer;
      if (found == bodies_.end()) {
        answer = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      } else {
        const auto& [body, cut] = found->second;
        const bool ranged = ranged_.count(path) > 0;
        const auto range = request.find("Range: bytes=");
        const size_t from = ranged && range != std::string::npos
                                ? std::min<size_t>(std::stoul(request.substr(range + 13)), body.size())
                                : 0;
        const std::string sent = cut ? body.substr(0, body.size() / 2) : body.substr(from);
        answer = std::string(from > 0 ? "HTTP/1.0 206 Partial Content" : "HTTP/1.0 200 OK") +
                 "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(body.size() - from) +
                 (ranged ? "\r\nAccept-Ranges: bytes" : "") +
                 (from > 0 ? "\r\nContent-Range: bytes " + std::to_string(from) + "-" +
                                 std::to_string(body.size() - 1) + "/" + std::to_string(body.size())
                           : "") +
                 "\r\nConnection: close\r\n\r\n" + sent;
      }
      for (size_t sent = 0; sent < answer.size();) {
        const ssize_t wrote = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0) break;
        sent += static_cast<size_t>(wrote);
      }
      ::close(client);
    }
  }

  int socket_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::map<std::string, std::pair<std::string, bool>> bodies_;
  std::set<std::string> ranged_;
  std::thread thread_;
};

}  // namespace twk::testing
