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
# Sound goes nowhere: the web view's media plays into GStreamer's stand-in sink, so that on a
# machine without a sound card the sound stack's complaints, written by the web process
# from another thread, do not cut into the lines the tests read.
silent_sinks=alsasink:NONE,openalsink:NONE,pulsesink:NONE,pipewiresink:NONE,jackaudiosink:NONE,osssink:NONE,oss4sink:NONE
exec env -u WAYLAND_DISPLAY GDK_BACKEND=x11 GST_PLUGIN_FEATURE_RANK="$silent_sinks" \
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -L e2e
