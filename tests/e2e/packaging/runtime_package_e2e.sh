#!/usr/bin/env bash
# The runtime's Debian package for real: `make deb`'s target writes
# BUILD/tanwick_<version>_<arch>.deb, lintian finds no error in it, apt-get installs it,
# the installed /usr/bin/tanwick runs a bundle from a folder outside the build tree
# (started from another folder) and its page reaches the native side and back, registers
# it and packages it, creates a TypeScript project that npm builds, and apt-get remove
# takes away everything it put on the machine.
#
#   runtime_package_e2e.sh SOURCE_DIR BUILD_DIR BUNDLE_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
bundle_source=$3
source "$(dirname "$0")/system_package_support.sh"
require_root_and_apt
command -v lintian >/dev/null || fail "lintian is not installed (Debian package lintian; scripts/install-deps.sh)"

take_turn_with_other_package_tests
cmake --build "$build_dir" --target deb >/dev/null || fail "the deb target"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
deb="$build_dir/tanwick_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb"
lintian --fail-on error "$deb" || fail "lintian found errors in $deb"

work=$(mktemp -d)
temporary_folders+=("$work")
install_package_for_test tanwick "$deb"
[ -x /usr/bin/tanwick ] || fail "no /usr/bin/tanwick"
[ -f /usr/share/tanwick/js/tanwick.js ] || fail "no page library in /usr/share/tanwick/js"

cp -r "$bundle_source" "$work/bundle"
mkdir -p "$work/elsewhere"
output="$work/output.txt"
status=0
# The program runs where the source and build trees are not there at all: in a mount
# namespace of its own, each is hidden under an empty folder.
(cd "$work/elsewhere" && hide_folders_and_run "$source_dir" "$build_dir" -- \
  env XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" tanwick run ../bundle --data-dir "$work/app-data" --exit-when-title "e2e done" --exit-after-seconds 60) \
  >"$output" 2>&1 || status=$?
grep -q "^E2E DONE$" "$output" && ! grep -q "^E2E FAILED" "$output" && [ "$status" -eq 0 ] || {
  cat "$output" >&2
  fail "the installed program did not run the bundle's page to its end (status $status)"
}

# Its other commands, likewise: a launcher entry that runs the installed program, and a
# portable archive made of the installed runtime.
installed() {
  (cd "$work/elsewhere" && hide_folders_and_run "$source_dir" "$build_dir" -- \
    env XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" tanwick "$@") >"$work/command.txt" 2>&1 ||
    { cat "$work/command.txt" >&2; fail "tanwick $*"; }
}
installed register ../bundle
grep -qx "Exec=/usr/bin/tanwick run $work/bundle %u" "$work/data/applications/tanwick-org.tanwick.e2e.device.desktop" ||
  { cat "$work/command.txt" "$work"/data/applications/* >&2; fail "the registered entry does not run the installed program"; }
sed -i '0,/<dict>/s||<dict><key>CFBundleShortVersionString</key><string>1.0</string>|' "$work/bundle/Info.plist"
installed package ../bundle --archive --output ../packages
tar -tzf "$work"/packages/*.tar.gz >"$work/archive.txt"
grep -qx "[^/]*/bin/tanwick" "$work/archive.txt" || fail "no program in the archive"
grep -q "/web-extensions/libtanwick-web-extension.so$" "$work/archive.txt" || fail "no web-process extension in the archive"

# A TypeScript project from the installed template and page library: written by the
# installed program, built with npm (its cache in the build tree) and checked again by it.
[ -f /usr/share/tanwick/js/tanwick.tgz ] || fail "no page library package in /usr/share/tanwick/js"
installed create ../typescript-app --template typescript --id org.example.typescript
cmp -s "$work/typescript-app/vendor/tanwick.tgz" /usr/share/tanwick/js/tanwick.tgz ||
  fail "the new project's vendor/tanwick.tgz is not the installed page library"
grep -q "<svg" "$work/typescript-app/icon.svg" || fail "the new project has no icon"
if (cd "$work/typescript-app" && npm ci --prefer-offline --cache "$build_dir/npm-cache" --no-audit --no-fund &&
  npm run build) >"$work/npm.txt" 2>&1; then
  installed check ../typescript-app
  grep -qxF "../typescript-app: no problems found" "$work/command.txt" || { cat "$work/command.txt" >&2; fail "check"; }
elif npm ping --cache "$build_dir/npm-cache" >/dev/null 2>&1; then
  cat "$work/npm.txt" >&2
  fail "npm ci and npm run build of the installed template's project"
else
  echo "the npm registry cannot be reached: the installed template's project is written, not built"
fi

expect_package_removed_without_trace tanwick
echo "1 passed, 0 failed"
