#include "platform/gtk/gtk_page_diagnostics.hpp"

#include "platform/foundation/log.hpp"

#include <webkit/webkit.h>

#include <string>

namespace twk {
namespace {

// A world of its own: the page's scripts neither see nor disturb the check.
constexpr const char* kDiagnosticsWorld = "tanwick-diagnostics";
constexpr const char* kCountModuleScripts = "document.querySelectorAll('script[type=\"module\"]').length";

void moduleScriptsCounted(GObject* source, GAsyncResult* result, gpointer data) {
  g_autofree char* page = static_cast<char*>(data);
  g_autoptr(GError) error = nullptr;
  g_autoptr(JSCValue) count = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (!count || !jsc_value_is_number(count) || jsc_value_to_int32(count) <= 0) return;
  twk::log(
      "The page %@ has module scripts, which do not run from file: URLs; name an application scheme "
      "(<preference name=\"scheme\" value=\"app\"/>) for them to run",
      std::string(page));
}

void loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (!uri || !g_str_has_prefix(uri, "file:")) return;
  webkit_web_view_evaluate_javascript(view, kCountModuleScripts, -1, kDiagnosticsWorld, nullptr, nullptr,
                                      moduleScriptsCounted, g_strdup(uri));
}

}  // namespace

void gtkDiagnosePages(WebKitWebView* view) { g_signal_connect(view, "load-changed", G_CALLBACK(loadChanged), nullptr); }

}  // namespace twk
