#!/usr/bin/env bash
# An application's packages for real: `tanwick package` on a copy of the demo makes its
# Debian package and its portable archive; the package's launcher entry and metainfo
# pass desktop-file-validate and appstreamcli validate; apt-get installs it with the
# runtime's package, the installed launcher command starts the application and its page
# is reached, and apt-get remove takes both away without a trace; then the portable
# archive, unpacked in a temporary folder, runs the application from there on a machine
# without the runtime. The source and build trees are hidden from every run.
#
#   application_package_e2e.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
source "$(dirname "$0")/system_package_support.sh"
require_root_and_apt
for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null ||
    fail "$tool is not installed (Debian packages desktop-file-utils, appstream; scripts/install-deps.sh)"
done

take_turn_with_other_package_tests
work=$(mktemp -d)
temporary_folders+=("$work")
cp -r "$build_dir/bundles/demo" "$work/demo"
mkdir -p "$work/out" "$work/elsewhere"

(cd "$work/elsewhere" && "$build_dir/app/tanwick" package ../demo --output ../out) >"$work/package.txt" 2>&1 ||
  { cat "$work/package.txt" >&2; fail "tanwick package"; }
app_deb="$work/out/org.tanwick.demo_0.1.0_all.deb"
archive="$work/out/tanwick-demo-0.1.0-$(uname -m).tar.gz"
[ -f "$app_deb" ] && [ -f "$archive" ] || { ls -la "$work/out" >&2; fail "no package or no archive"; }
grep -q "^Wrote $app_deb " "$work/package.txt" || fail "tanwick package did not say where the package is"
# Nothing but the two files is left in the output folder.
[ "$(ls -A "$work/out" | wc -l)" -eq 2 ] || { ls -la "$work/out" >&2; fail "tanwick package left more behind"; }

dpkg-deb -x "$app_deb" "$work/contents"
desktop-file-validate "$work/contents/usr/share/applications/tanwick-org.tanwick.demo.desktop" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net "$work/contents/usr/share/metainfo/org.tanwick.demo.metainfo.xml" ||
  fail "appstreamcli validate"

cmake --build "$build_dir" --target deb >/dev/null || fail "the runtime's deb target"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
install_package_for_test tanwick "$build_dir/tanwick_${version}_$(dpkg --print-architecture).deb"
install_package_for_test org.tanwick.demo "$app_deb"
[ -x /usr/bin/tanwick-demo ] || fail "no launcher command /usr/bin/tanwick-demo"

# Started as the desktop starts it, by its command, the page reaches its "ready".
run_to_ready() {
  local output=$1
  shift
  local status=0
  (cd "$work/elsewhere" && hide_folders_and_run "$source_dir" "$build_dir" -- \
    env XDG_DATA_HOME="$work/xdg-data" XDG_CONFIG_HOME="$work/xdg-config" \
    "$@" --data-dir "$work/app-data" --exit-when-title ready --exit-after-seconds 60) >"$output" 2>&1 || status=$?
  grep -q "^The page's title is 'ready': the program ends as asked.$" "$output" && [ "$status" -eq 0 ] || {
    cat "$output" >&2
    fail "$1 did not reach the page (status $status)"
  }
}
run_to_ready "$work/installed.txt" tanwick-demo

expect_package_removed_without_trace org.tanwick.demo
expect_package_removed_without_trace tanwick
command -v tanwick >/dev/null && fail "the runtime is still on PATH"

mkdir "$work/unpacked"
tar -C "$work/unpacked" -xzf "$archive"
run_to_ready "$work/portable.txt" "$work/unpacked/tanwick-demo-0.1.0/tanwick-demo"
echo "1 passed, 0 failed"
