// The program's extension of WebKit's web processes: the page half's native peer in every
// page (script_peer.hpp), and the media source of the application's scheme. The program
// hands it, as its initialisation data, the application's URL scheme and the web folder
// (script_peer_wire.hpp); an application in file mode has no scheme and needs no media
// source.
#include "platform/web_extension/scheme_media_source.hpp"
#include "platform/web_extension/script_peer.hpp"
#include "platform/web_extension/script_peer_wire.hpp"

#include <webkit/webkit-web-process-extension.h>

namespace wire = twk::script_peer_wire;

extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize_with_user_data(
    WebKitWebProcessExtension* extension, const GVariant* data) {
  twk::installScriptPeer(extension);
  if (!data || !g_variant_is_of_type(const_cast<GVariant*>(data), G_VARIANT_TYPE(wire::kInitialisationDataType)))
    return;
  const gchar* scheme = nullptr;
  const gchar* wwwFolder = nullptr;
  g_variant_get(const_cast<GVariant*>(data), wire::formatOf(wire::kInitialisationDataType, "(&s&s)"), &scheme,
                &wwwFolder);
  if (scheme && *scheme) twk::registerSchemeMediaSource(scheme, wwwFolder);
}
