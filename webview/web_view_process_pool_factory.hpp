#pragma once
// One web content process pool for every web view the program makes.
#include "platform/web/web_view_configuration.hpp"

#include <memory>

class TWKWebViewProcessPoolFactory {
 public:
  // The process-wide factory, made once on first use.
  static TWKWebViewProcessPoolFactory& sharedFactory();
  const std::shared_ptr<twk::ProcessPool>& sharedProcessPool() const { return sharedPool_; }

 private:
  TWKWebViewProcessPoolFactory() = default;
  std::shared_ptr<twk::ProcessPool> sharedPool_ = std::make_shared<twk::ProcessPool>();
};
