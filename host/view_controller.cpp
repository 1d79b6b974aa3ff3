#include "host/view_controller.hpp"

#include "host/command_delegate_impl.hpp"
#include "host/command_queue.hpp"
#include "host/settings.hpp"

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

// The "ErrorUrl" preference as a URL when it holds "://", else the file of the web
// folder it names; absent without the preference or such a file.
std::optional<twk::Url> TWKViewController::errorURL() {
  auto preference = tanwickSettingForKey(settings_, "ErrorUrl");
  if (!preference || !preference->is_string()) return std::nullopt;
  const auto text = preference->get<std::string>();
  if (text.find("://") != std::string::npos) return twk::Url::parse(text);
  // A page of the web folder, named by the path part of the preference.
  const auto pathEnd = text.find_first_of("?#");
  auto path = commandDelegate_ ? commandDelegate_->pathForResource(text.substr(0, pathEnd)) : std::nullopt;
  if (!path) return std::nullopt;
  return twk::Url::fileURLWithPath(*path);
}
