#!/usr/bin/env bash
# Plug-ins from outside, against the installed kit: the runtime is installed into a staging
# prefix, `tanwick create-plugin` makes a plug-in there, it builds with nothing but that
# prefix (CMake) and its unit test passes; its example bundle, whose plug-in folder also
# holds every kind of module the runtime refuses (built with pkg-config or made by hand),
# runs on the installed program: each refused module has its log line, the good one
# answers the page and raises its event, and the application runs to its end; with its
# plug-in folder a link out of the bundle, it loads nothing, the class is missing and the
# application runs on; the module installed in the system's plug-in folder then serves it.
#
#   plugins_e2e.sh BUILD_DIR
set -euo pipefail
build_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

prefix="$work/prefix"
cmake --install "$build_dir" --prefix "$prefix" >/dev/null || fail "installing the runtime"
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig:$(ls -d "$prefix"/lib/*/pkgconfig 2>/dev/null | tr '\n' ':')"

cd "$work"
"$prefix/bin/tanwick" create-plugin hello-world 2>"$work/create.txt" || { cat "$work/create.txt"; fail "create-plugin"; }
grep -q "Created the plug-in HelloWorld" "$work/create.txt" || fail "no line of the created plug-in"
cmake -S hello-world -B hello-build -DCMAKE_PREFIX_PATH="$prefix" >"$work/configure.txt" 2>&1 ||
  { cat "$work/configure.txt"; fail "configuring the plug-in against the installed kit"; }
cmake --build hello-build >"$work/build.txt" 2>&1 || { cat "$work/build.txt"; fail "building the plug-in"; }
ctest --test-dir hello-build --output-on-failure >"$work/test.txt" 2>&1 || { cat "$work/test.txt"; fail "the plug-in's unit test"; }
example="$work/hello-build/example"
[ -f "$example/plugins/hello_world.so" ] || fail "no module in the example's plug-in folder"

# What the runtime refuses, beside the good module.
plugins="$example/plugins"
for kind in old_kit no_entry null_module built_in_name duplicate; do
  # shellcheck disable=SC2046
  c++ -std=c++20 -shared -fPIC -DKIND="$kind" $(pkg-config --cflags --libs tanwick-plugin) \
    -o "$plugins/$kind.so" "$here/bad_module.cpp" || fail "building the module $kind with pkg-config"
done
echo "not a module" >"$plugins/text.so"
head -c 700 "$plugins/hello_world.so" >"$plugins/truncated.so"
cp "$plugins/hello_world.so" "$plugins/other_machine.so"
# e_machine, two bytes at 18: AArch64 here, x86-64 where this machine is an AArch64 one.
if [ "$(od -An -tx1 -j18 -N1 "$plugins/other_machine.so" | tr -d ' ')" = "b7" ]; then machine='\x3e'; else machine='\xb7'; fi
printf "$machine" | dd of="$plugins/other_machine.so" bs=1 seek=18 conv=notrunc status=none

output="$work/output.txt"
status=0
"$prefix/bin/tanwick" run "$example" --data-dir "$work/data" --exit-when-title "HelloWorld example done" \
  --exit-after-seconds 60 >"$output" 2>&1 || status=$?
refused() {
  grep -qF "The plug-in module $plugins/$1 was not loaded: $2" "$output" || { cat "$output"; fail "no line for $1: $2"; }
}
refused old_kit.so "it was built for plug-in kit version 100, this runtime offers version 2."
refused no_entry.so "it has no entry point tanwick_plugin_module."
refused null_module.so "its entry point returned no module."
refused built_in_name.so "its class TWKLogger clashes with a class the runtime already has."
refused duplicate.so "it lists the class Stray twice."
refused text.so "not a shared module."
refused other_machine.so "built for another architecture."
refused truncated.so "truncated."
grep -qF "The plug-in module $plugins/hello_world.so offers HelloWorld." "$output" || { cat "$output"; fail "the good module"; }
grep -qx "HelloWorld example: greeted Hello, Ada" "$output" || { cat "$output"; fail "no answer from the plug-in"; }
grep -qx "HelloWorld example: rang bell" "$output" || { cat "$output"; fail "no event from the plug-in"; }
grep -q "the program ends as asked" "$output" && [ "$status" -eq 0 ] || { cat "$output"; fail "the application did not run to its end (status $status)"; }

# The same bundle with its plug-in folder a link out of it: no module, and the class is
# missing as any missing class is (the native side never answers such a call, so the page
# waits); the application runs on until it is ended.
linked="$work/linked"
cp -r "$example" "$linked"
rm -rf "$linked/plugins"
ln -s "$plugins" "$linked/plugins"
status=0
"$prefix/bin/tanwick" run "$linked" --data-dir "$work/linked-data" --exit-after-seconds 8 >"$output" 2>&1 || status=$?
grep -qF "The plug-in folder $linked/plugins is not inside the application bundle; no modules are loaded from it." \
  "$output" || { cat "$output"; fail "no line of the linked plug-in folder"; }
! grep -q "offers HelloWorld\|^HelloWorld example: greeted" "$output" || { cat "$output"; fail "a module of the linked folder was loaded"; }
grep -qF "TWKPlugin class HelloWorld (pluginName: HelloWorld) does not exist." "$output" ||
  { cat "$output"; fail "the class is not missing"; }
# Ended by the clock, the program says so and exits with 1.
grep -q "The program ends after 8 seconds, as asked." "$output" && [ "$status" -eq 1 ] ||
  { cat "$output"; fail "the application with the linked folder did not run on (status $status)"; }

# Installed in the system's plug-in folder beside the installed program, the module serves
# every application, this one too.
system_plugins=$(pkg-config --variable=pluginsdir tanwick-plugin)
mkdir -p "$system_plugins"
cp "$plugins/hello_world.so" "$system_plugins/"
status=0
"$prefix/bin/tanwick" run "$linked" --data-dir "$work/linked-data" --exit-when-title "HelloWorld example done" \
  --exit-after-seconds 60 >"$output" 2>&1 || status=$?
grep -q "The plug-in module .*/tanwick/plugins/hello_world.so offers HelloWorld." "$output" ||
  { cat "$output"; fail "the system's module was not loaded"; }
grep -qx "HelloWorld example: greeted Hello, Ada" "$output" && [ "$status" -eq 0 ] ||
  { cat "$output"; fail "the system's module did not answer (status $status)"; }
echo "1 passed, 0 failed"
