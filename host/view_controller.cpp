#include "host/view_controller.hpp"

#include "host/command_delegate_impl.hpp"
#include "host/command_queue.hpp"

#include <filesystem>

TWKViewController::~TWKViewController() {
  if (commandQueue_) commandQueue_->dispose();
  disposePlugins();
}

void TWKViewController::createBridge() {
  // The delegate takes the queue from the host, so the queue comes first.
  commandQueue_ = makeCommandQueue();
  commandDelegate_ = makeCommandDelegate();
}

std::shared_ptr<TWKCommandQueue> TWKViewController::makeCommandQueue() {
  return std::make_shared<TWKCommandQueue>(weak_from_this());
}

std::shared_ptr<TWKCommandDelegateImpl> TWKViewController::makeCommandDelegate() {
  return std::make_shared<TWKCommandDelegateImpl>(weak_from_this());
}

std::optional<std::string> TWKViewController::pathForBundleResource(const std::string& name, const std::string& type,
                                                                    const std::string& directory) const {
  if (name.empty()) return std::nullopt;
  auto path = std::filesystem::path(bundleDirectory_) / directory / (type.empty() ? name : name + "." + type);
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return std::nullopt;
  return path.lexically_normal().string();
}
