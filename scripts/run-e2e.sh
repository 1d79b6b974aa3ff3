#!/usr/bin/env bash
# Runs the end-to-end tests (real program, real web view) on virtual X displays of their
# own, so that they neither depend on nor disturb the desktop the developer works on.
# They run in three parts at once, each part one test after another on a display of its
# own: tests on one display would share its focus, its input and its screen, and most of
# a test's time is spent waiting for the program, not computing.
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
parts=3
# Without -noreset the server starts over whenever its last client leaves, and a test's
# program that connects just then finds no display.
server_arguments="-screen 0 1280x1024x24 -noreset"
pids=()
for part in $(seq 1 "$parts"); do
  # Every third test (by ctest's numbering), starting with the part's first.
  env -u WAYLAND_DISPLAY GDK_BACKEND=x11 GST_PLUGIN_FEATURE_RANK="$silent_sinks" \
    xvfb-run -a -s "$server_arguments" ctest --output-on-failure -L e2e -I "$part,,$parts" \
    >"e2e-part-$part.log" 2>&1 &
  pids+=("$!")
  # xvfb-run -a takes the first free display; the next part looks once this one's is taken.
  sleep 3
done
status=0
for part in $(seq 1 "$parts"); do
  wait "${pids[$((part - 1))]}" || status=1
  echo "== end-to-end tests, part $part of $parts"
  cat "e2e-part-$part.log"
done
exit "$status"
