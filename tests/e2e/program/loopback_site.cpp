/*
 * Serves a fixed map of pages over HTTP from one background thread. The constructor opens the
 * listening socket and starts the thread, which answers one connection at a time, one request
 * each. The destructor wakes the thread through a pipe polled beside the listener. Pages and port
 * are set before the thread starts and do not change afterwards, so they need no lock.
 */
#include "tests/e2e/program/loopback_site.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace e2e {

LoopbackSite::LoopbackSite(std::map<std::string, std::string> pages) : pages_(std::move(pages)) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port; getsockname below tells which.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      pipe2(stopPipe_, O_CLOEXEC) != 0) {
    throw std::runtime_error("loopback site: " + std::string(strerror(errno)));
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

LoopbackSite::~LoopbackSite() {
  const char stop = 1;
  (void)!write(stopPipe_[1], &stop, 1);
  // The descriptors may be closed only once the thread no longer polls them.
  thread_.join();
  close(listener_);
  close(stopPipe_[0]);
  close(stopPipe_[1]);
}

std::string LoopbackSite::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

void LoopbackSite::serve() {
  for (;;) {
    pollfd ready[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (poll(ready, 2, -1) < 0) continue;
    // Checked before accepting, so a stop wins over a waiting connection.
    if (ready[1].revents) return;
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    answer(connection);
    close(connection);
  }
}

void LoopbackSite::answer(int connection) {
  // The request line and headers; a page request has no body.
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    pollfd readable{connection, POLLIN, 0};
    // Five seconds of silence ends the connection, as a silent client would block the only serving
    // thread.
    if (poll(&readable, 1, 5000) <= 0) return;
    const ssize_t count = read(connection, buffer, sizeof buffer);
    if (count <= 0) return;
    request.append(buffer, static_cast<size_t>(count));
  }
  // "GET /a.html?x=1 HTTP/1.1" yields "/a.html?x=1", then "/a.html" without the query.
  const auto pathStart = request.find(' ') + 1;
  std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
  path = path.substr(0, path.find('?'));
  auto page = pages_.find(path);
  const std::string body = page == pages_.end() ? "" : page->second;
  const std::string response =
      std::string(page == pages_.end() ? "HTTP/1.0 404 Not Found" : "HTTP/1.0 200 OK") +
      "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\nConnection: close\r\n\r\n" + body;
  size_t sent = 0;
  while (sent < response.size()) {
    // send may take only part of the data; MSG_NOSIGNAL turns a closed peer into an error instead
    // of a SIGPIPE.
    const ssize_t count = send(connection, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
    if (count <= 0) return;
    sent += static_cast<size_t>(count);
  }
}

}  // namespace e2e
