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
  // Resource names can come from the page (a media source, a start page): a name that
  // climbs out of the bundle or is absolute finds nothing.
  const auto relative =
      (std::filesystem::path(directory) / (type.empty() ? name : name + "." + type)).lexically_normal();
  if (relative.is_absolute() || relative.empty() || *relative.begin() == "..") return std::nullopt;
  const auto path = std::filesystem::path(bundleDirectory_) / relative;
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return std::nullopt;
  return path.string();
}
