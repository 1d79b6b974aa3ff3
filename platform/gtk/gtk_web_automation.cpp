#include "platform/gtk/gtk_web_automation.hpp"

#include "platform/foundation/log.hpp"

#include <webkit/webkit.h>

#include <cstdio>

namespace twk {
namespace {

struct Automation {
  bool enabled = false;
  unsigned version[3] = {0, 0, 0};
  WebKitWebContext* context = nullptr;
  // Weak: the application owns its view.
  GWeakRef view;
};

Automation& automation() {
  static Automation state = [] {
    Automation fresh;
    g_weak_ref_init(&fresh.view, nullptr);
    return fresh;
  }();
  return state;
}

WebKitWebView* createWebView(WebKitAutomationSession*, gpointer) {
  auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&automation().view));
  if (!view) {
    twk::log("Automation: the driver asked for a browsing context before the application's web view exists");
    return nullptr;
  }
  twk::log("Automation: the driver's session drives the application's web view");
  // The signal hands over a reference the session does not take; the application keeps its own.
  g_object_unref(view);
  return view;
}

void automationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  twk::log("Automation: a driver started session %@", webkit_automation_session_get_id(session));
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "tanwick");
  const auto& version = automation().version;
  webkit_application_info_set_version(info, version[0], version[1], version[2]);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(createWebView), nullptr);
}

}  // namespace

void enableWebAutomation(const std::string& programVersion) {
  auto& state = automation();
  state.enabled = true;
  std::sscanf(programVersion.c_str(), "%u.%u.%u", &state.version[0], &state.version[1], &state.version[2]);
}

bool webAutomationEnabled() { return automation().enabled; }

void allowWebAutomation(WebKitWebContext* context) {
  auto& state = automation();
  // WebKit lets one context of a process allow automation.
  if (!state.enabled || state.context) return;
  state.context = context;
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(automationStarted), nullptr);
  twk::log("Automation: a WebDriver may drive the application's web view");
}

void offerWebViewToAutomation(WebKitWebView* view) {
  auto& state = automation();
  if (!state.enabled) return;
  if (auto* offered = g_weak_ref_get(&state.view)) {
    g_object_unref(offered);
    return;
  }
  g_weak_ref_set(&state.view, view);
}

}  // namespace twk
