#!/usr/bin/env bash
# House rules a compiler does not check, in the order they are cheapest:
#  - the layering rule: system code (host/, webview/, plugins/, app/) reaches the desktop
#    only through the platform layer's interfaces, so no toolkit header (GTK, GDK, GSK,
#    WebKit, JavaScriptCore, GStreamer, GLib, GIO) is included there; the real backends
#    under platform/ are the only place for them;
#  - the house format (.clang-format), with clang-format 14;
#  - the checks of .clang-tidy on the system and platform code, with clang-tidy 14 and the
#    compile commands of the build folder given (default build/; `make lint` configures it).
#    The whole tree takes most of an hour on two cores the first time; scripts/tidy.py
#    remembers what passed, so later runs analyse only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}

status=0
toolkit='#include[[:space:]]*[<"](gtk|gdk|gsk|webkit|jsc|gst|glib|gio|gobject|libsoup)[-/.0-9a-z]*'
if offending=$(git ls-files host webview plugins app | grep -E '\.(cpp|hpp)$' | xargs grep -nHE "$toolkit"); then
  echo "Toolkit headers in system code (use a platform interface instead):"
  echo "$offending"
  status=1
fi

if ! unformatted=$(git ls-files '*.cpp' '*.hpp' | xargs -P "$(nproc)" -n 40 clang-format-14 --dry-run --Werror 2>&1); then
  echo "Not in the house format (clang-format-14 -i FILE fixes it):"
  echo "$unformatted" | grep -E '^[^ ].*error:' | cut -d: -f1 | sort -u
  status=1
fi

./scripts/tidy.py "$build_dir" || status=1
exit $status
