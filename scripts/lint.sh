#!/usr/bin/env bash
# House rules a compiler does not check. The layering rule: system code (host/, webview/,
# plugins/, app/) reaches the desktop only through the platform layer's interfaces, so no
# toolkit header (GTK, GDK, GSK, WebKit, JavaScriptCore, GStreamer, GLib, GIO) is included
# there; the real backends under platform/ are the only place for them.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
toolkit='#include[[:space:]]*[<"](gtk|gdk|gsk|webkit|jsc|gst|glib|gio|gobject|libsoup)[-/.0-9a-z]*'
if offending=$(git ls-files host webview plugins app | grep -E '\.(cpp|hpp)$' | xargs grep -nHE "$toolkit"); then
  echo "Toolkit headers in system code (use a platform interface instead):"
  echo "$offending"
  status=1
fi
exit $status
