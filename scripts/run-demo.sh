#!/usr/bin/env bash
# Runs the console demo: commands through the bridge, and what would reach the page.
set -euo pipefail
build_dir=${1:-build}
exec "$build_dir/app/tanwick-console-demo"
