#pragma once
// A foreign web site for the program's tests: fixed pages served over HTTP on 127.0.0.1
// from a thread of the test, while the test waits on the program.
#include <map>
#include <string>
#include <thread>

namespace e2e {

class LoopbackSite {
 public:
  // Serves `pages` (path to HTML) at once; any other path is 404.
  explicit LoopbackSite(std::map<std::string, std::string> pages);
  ~LoopbackSite();
  LoopbackSite(const LoopbackSite&) = delete;
  LoopbackSite& operator=(const LoopbackSite&) = delete;

  // "http://127.0.0.1:PORT", without a final slash.
  std::string origin() const;

 private:
  void serve();
  void answer(int connection);

  std::map<std::string, std::string> pages_;
  int listener_ = -1;
  int stopPipe_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
};

}  // namespace e2e
