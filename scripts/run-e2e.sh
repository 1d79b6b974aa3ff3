#!/usr/bin/env bash
# Runs the end-to-end tests (real program, real web view) under a virtual display when none exists.
set -euo pipefail
build_dir=${1:-build}
cd "$build_dir"
if ctest -N -L e2e | grep -q "Total Tests: 0"; then
  echo "no end-to-end tests registered"
  exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -L e2e
fi
exec ctest --output-on-failure -L e2e
