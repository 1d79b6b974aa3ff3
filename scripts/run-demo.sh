#!/usr/bin/env bash
# Runs the demo bundle in the tanwick program.
#
# With a display the window stays open until it is closed. Without one (DISPLAY and
# WAYLAND_DISPLAY unset) the demo runs on a virtual display until its page is ready;
# the program then saves a screenshot of its window and ends, and this script says where
# the screenshot is.
set -euo pipefail
build_dir=$(cd "${1:-build}" && pwd)
program="$build_dir/app/tanwick"
bundle="$build_dir/bundles/demo"
data="$build_dir/demo-data"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" run "$bundle" --data-dir "$data"
fi

screenshot="$build_dir/demo-screenshot.png"
rm -f "$screenshot"
# A screen shaped like a phone's, the kind of device the demo's page is written for.
xvfb-run -a -s "-screen 0 540x960x24" \
  "$program" run "$bundle" --data-dir "$data" --screenshot "$screenshot" --exit-after-seconds 60
echo "Screenshot of the demo: $screenshot"
