#pragma once
// How the engine puts each navigation to the plug-ins: every plug-in that also derives
// from `TWKNavigationHook` is asked, and the first "no" cancels the navigation.
#include "platform/foundation/url.hpp"

// The web view's navigation types, with the values the engine passes.
enum class TWKNavigationType : int {
  LinkActivated = 0,
  FormSubmitted = 1,
  BackForward = 2,
  Reload = 3,
  FormResubmitted = 4,
  Other = -1,
};

class TWKNavigationHook {
 public:
  virtual ~TWKNavigationHook() = default;
  // True lets the web view navigate.
  virtual bool shouldOverrideLoadWithRequest(const twk::URLRequest& request, TWKNavigationType navigationType) = 0;
};
