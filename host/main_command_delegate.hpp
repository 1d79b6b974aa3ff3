#pragma once
// The application's own command delegate: the place to add behaviour around finding
// plug-ins and web-folder files. As shipped it only does what the host's does.
#include "host/command_delegate_impl.hpp"

class MainCommandDelegate : public TWKCommandDelegateImpl {
 public:
  using TWKCommandDelegateImpl::TWKCommandDelegateImpl;

  std::shared_ptr<TWKPlugin> getCommandInstance(const std::string& pluginName) override {
    return TWKCommandDelegateImpl::getCommandInstance(pluginName);
  }
  std::optional<std::string> pathForResource(const std::string& resourcePath) override {
    return TWKCommandDelegateImpl::pathForResource(resourcePath);
  }
};
