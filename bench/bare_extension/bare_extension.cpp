// The floor of any bridge that runs through a web-process extension, for web_view_bench:
// the page calls a native function of this module, which sends the number it was given to
// the view as a user message; the view's answer comes back as a user message to the page,
// and this module calls the page's function with it through JavaScriptCore. Nothing else:
// no frame check, no JSON, no batching on this side. Only the benchmark loads it, from a
// folder of its own.
//
// The page calls bareNative(channel, number); the view gets a message named after the
// channel with the number ("d"). The view answers with "reply" (one number: the page's
// bareReply(number) runs) or "acks" (numbers: bareAck(number) runs for each, in order).
// A message "channel" hands the module one end of a socket pair: then the numbers of the
// channel "channel" are written to it instead, and each number read from it is the page's
// bareReply(number), both sides' main loops reading, none of WebKit's IPC between them.
#include <webkit/webkit-web-process-extension.h>

#include <gio/gunixfdlist.h>
#include <glib-unix.h>
#include <unistd.h>

namespace {

WebKitWebProcessExtension* theExtension = nullptr;
// The socket the view may hand over: numbers written to it and read from it, one a packet.
int channel = -1;
constexpr const char* kMainFrameKey = "bench-main-frame";

void sendToView(const char* channel, double number, guint64* pageId) {
  WebKitWebPage* page = webkit_web_process_extension_get_page(theExtension, *pageId);
  if (!page) return;
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(channel, g_variant_new_double(number)), nullptr,
                                       nullptr, nullptr);
}

void nativeCall(JSCValue* channelName, JSCValue* number, guint64* pageId) {
  g_autofree char* name = jsc_value_to_string(channelName);
  const double value = jsc_value_to_double(number);
  if (g_str_equal(name, "channel")) {
    if (channel >= 0 && write(channel, &value, sizeof value) != sizeof value) g_warning("The channel refused a number");
    return;
  }
  sendToView(name, value, pageId);
}

void windowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  // The main frame's wrapper lives as long as the page's main frame does.
  g_object_set_data(G_OBJECT(page), kMainFrameKey, frame);
  g_autoptr(JSCContext) context = webkit_frame_get_js_context_for_script_world(frame, world);
  auto* pageId = g_new(guint64, 1);
  *pageId = webkit_web_page_get_id(page);
  g_autoptr(JSCValue) function = jsc_value_new_function(context, "bareNative", G_CALLBACK(nativeCall), pageId, g_free,
                                                        G_TYPE_NONE, 2, JSC_TYPE_VALUE, JSC_TYPE_VALUE);
  jsc_context_set_value(context, "bareNative", function);
}

void callPage(JSCContext* context, const char* functionName, double number) {
  g_autoptr(JSCValue) function = jsc_context_get_value(context, functionName);
  g_autoptr(JSCValue) result = jsc_value_function_call(function, G_TYPE_DOUBLE, number, G_TYPE_NONE);
}

gboolean channelReadable(int fd, GIOCondition, gpointer data) {
  auto* page = webkit_web_process_extension_get_page(theExtension, GPOINTER_TO_SIZE(data));
  auto* frame = page ? static_cast<WebKitFrame*>(g_object_get_data(G_OBJECT(page), kMainFrameKey)) : nullptr;
  double number = 0;
  if (read(fd, &number, sizeof number) != sizeof number) return G_SOURCE_REMOVE;
  if (!frame) return G_SOURCE_CONTINUE;
  g_autoptr(JSCContext) context = webkit_frame_get_js_context(frame);
  callPage(context, "bareReply", number);
  return G_SOURCE_CONTINUE;
}

gboolean messageReceived(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  auto* frame = static_cast<WebKitFrame*>(g_object_get_data(G_OBJECT(page), kMainFrameKey));
  if (!frame) return FALSE;
  g_autoptr(JSCContext) context = webkit_frame_get_js_context(frame);
  GVariant* parameters = webkit_user_message_get_parameters(message);
  const char* name = webkit_user_message_get_name(message);
  if (g_str_equal(name, "channel")) {
    GUnixFDList* fds = webkit_user_message_get_fd_list(message);
    if (!fds || channel >= 0) return FALSE;
    channel = g_unix_fd_list_get(fds, 0, nullptr);
    if (channel >= 0) g_unix_fd_add(channel, G_IO_IN, channelReadable, GSIZE_TO_POINTER(webkit_web_page_get_id(page)));
  } else if (g_str_equal(name, "reply")) {
    callPage(context, "bareReply", g_variant_get_double(parameters));
  } else if (g_str_equal(name, "acks")) {
    gsize count = 0;
    const auto* numbers = static_cast<const double*>(g_variant_get_fixed_array(parameters, &count, sizeof(double)));
    for (gsize index = 0; index < count; ++index) callPage(context, "bareAck", numbers[index]);
  } else {
    return FALSE;
  }
  return TRUE;
}

void pageCreated(WebKitWebProcessExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(messageReceived), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize(WebKitWebProcessExtension* extension) {
  theExtension = extension;
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(windowObjectCleared),
                   nullptr);
  g_signal_connect(extension, "page-created", G_CALLBACK(pageCreated), nullptr);
}
