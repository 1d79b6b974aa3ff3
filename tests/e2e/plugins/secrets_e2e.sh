#!/usr/bin/env bash
# The secrets plug-in (examples/plugins/secrets) built against the installed kit, loaded
# from a test bundle's plug-in folder by the installed program, on a secret service of its
# own (gnome-keyring on a private session bus, its keyring unlocked with a password on
# standard input): the page stores, reads, replaces and removes a secret; what one
# application keeps, another (another bundle identifier) does not read, and the first
# reads again on its next run.
#
#   secrets_e2e.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
command -v gnome-keyring-daemon >/dev/null || { echo "gnome-keyring is not installed (scripts/install-deps.sh)"; exit 77; }
pkg-config --exists libsecret-1 || { echo "libsecret-1-dev is not installed (scripts/install-deps.sh)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

prefix="$work/prefix"
cmake --install "$build_dir" --prefix "$prefix" >/dev/null || fail "installing the runtime"
cmake -S "$source_dir/examples/plugins/secrets" -B "$work/secrets-build" -DCMAKE_PREFIX_PATH="$prefix" \
  >"$work/configure.txt" 2>&1 || { cat "$work/configure.txt"; fail "configuring the plug-in against the installed kit"; }
cmake --build "$work/secrets-build" >"$work/build.txt" 2>&1 || { cat "$work/build.txt"; fail "building the plug-in"; }
ctest --test-dir "$work/secrets-build" --output-on-failure >"$work/test.txt" 2>&1 ||
  { cat "$work/test.txt"; fail "the plug-in's unit test"; }

bundle() {
  local folder="$work/$1"
  cp -r "$source_dir/tests/e2e/plugins/secrets-bundle" "$folder"
  sed -i "s/org.tanwick.e2e.secrets/$2/" "$folder/Info.plist"
  mkdir -p "$folder/plugins"
  cp "$work/secrets-build/secrets.so" "$folder/plugins/"
  cp "$source_dir/examples/plugins/secrets/www/secrets.js" "$prefix/share/tanwick/js/tanwick.js" "$folder/www/"
}
bundle first org.tanwick.e2e.secrets
bundle second org.tanwick.e2e.secrets.other

mkdir -m 700 "$work/runtime"
cat >"$work/session.sh" <<SESSION
set -e
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "\$XDG_DATA_HOME" "\$XDG_CONFIG_HOME"
eval "\$(printf 'e2e-password' | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL
run() { "$prefix/bin/tanwick" run "\$1" --data-dir "$work/data-\$2" --exit-when-title "e2e done" --exit-after-seconds 60 >"$work/\$2.txt" 2>&1; }
run "$work/first" first-run
run "$work/second" second-run
run "$work/first" first-again
SESSION
dbus-run-session -- bash "$work/session.sh" || { cat "$work"/*-run.txt "$work"/first-again.txt 2>/dev/null; fail "the session"; }

expect_lines() {
  local output="$work/$1.txt"
  shift
  local expected actual
  expected=$(printf '%s\n' "$@")
  actual=$(grep '^E2E ' "$output" | sed 's/^E2E //')
  [ "$actual" = "$expected" ] || { cat "$output"; fail "$(basename "$output"): got"$'\n'"$actual"$'\n'"expected"$'\n'"$expected"; }
}
cycle=('read "s3cret"' 'read "replaced"' 'removed true' 'read null' 'removed false'
  'refused SECRETS_ERROR store needs a key and a secret' 'DONE')
expect_lines first-run 'shared null' "${cycle[@]}"
expect_lines second-run 'shared null' "${cycle[@]}"
expect_lines first-again 'shared "kept"' "${cycle[@]}"
grep -q "The plug-in module $work/first/plugins/secrets.so offers SecretsStore." "$work/first-run.txt" ||
  fail "no line of the loaded module"
echo "1 passed, 0 failed"
