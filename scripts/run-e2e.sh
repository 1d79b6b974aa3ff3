#!/usr/bin/env bash
# Runs the end-to-end tests (real program, real web view) on a virtual X display of their
# own, so that they neither depend on nor disturb the desktop the developer works on.
set -euo pipefail
build_dir=${1:-build}
cd "$build_dir"
if ctest -N -L e2e | grep -q "Total Tests: 0"; then
  echo "no end-to-end tests registered"
  exit 0
fi
exec env -u WAYLAND_DISPLAY GDK_BACKEND=x11 \
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -L e2e
