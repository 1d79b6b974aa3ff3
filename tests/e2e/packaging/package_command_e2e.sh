#!/usr/bin/env bash
# `tanwick package` on what it must refuse or escape, without installing anything:
# hostile names in the bundle end up as text in every file of the package (the validators
# pass, the control fields stay theirs, the launcher runs nothing of them); a version no
# package can have, an output folder inside the bundle and missing packaging tools are
# refused with what to do, and nothing is written then.
#
#   package_command_e2e.sh PROGRAM BUNDLE_DIR
set -euo pipefail
program=$1
bundle_source=$2
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pwned="$work/pwned"

hostile_bundle() {
  local folder=$1 version=$2
  cp -r "$bundle_source" "$folder"
  cat >"$folder/Info.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>CFBundleIdentifier</key><string>org.example.Notes\$(touch $pwned)</string>
  <key>CFBundleDisplayName</key><string>Notes "\$(touch $pwned)" \`touch $pwned\` %u %f &amp; &lt;b&gt; ]]&gt;
Exec=touch $pwned</string>
  <key>CFBundleShortVersionString</key><string>$version</string>
  <key>CFBundleURLTypes</key><array><dict><key>CFBundleURLSchemes</key>
    <array><string>notes</string><string>https</string></array></dict></array>
</dict></plist>
PLIST
}

hostile_bundle "$work/hostile" "1.2"
mkdir "$work/out"
"$program" package "$work/hostile" --output "$work/out" --deb >"$work/log.txt" 2>&1 || { cat "$work/log.txt" >&2; fail "package"; }
deb=$(ls "$work/out"/*.deb)
[[ "$(basename "$deb")" =~ ^org\.example\.notes-[a-z0-9+.-]+_1\.2_all\.deb$ ]] || fail "package named $(basename "$deb")"
dpkg-deb -x "$deb" "$work/contents"
# The control file has its fields and no others.
fields=$(dpkg-deb -f "$deb" | grep -v '^ ' | cut -d: -f1 | sort | tr '\n' ' ')
[ "$fields" = "Architecture Depends Description Installed-Size Maintainer Package Priority Section Version " ] ||
  fail "control fields: $fields"
entry=$(ls "$work"/contents/usr/share/applications/*.desktop)
desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
grep -q '^MimeType=x-scheme-handler/notes;$' "$entry" || fail "the entry's schemes: $(grep MimeType "$entry")"
[ "$(grep -c '^Exec=' "$entry")" -eq 1 ] || fail "more than one Exec line"
appstreamcli validate --no-net "$work"/contents/usr/share/metainfo/*.xml || fail "appstreamcli validate"
grep -q "Left out https of CFBundleURLSchemes" "$work/log.txt" || fail "https was not left out"
# The launcher runs the runtime on the bundle, and nothing the names hold.
launcher=$(ls "$work"/contents/usr/bin/*)
sh -n "$launcher" || fail "the launcher is no shell script"
[ ! -e "$pwned" ] || fail "a name was run"

# Refused, with nothing written: a version no package can have, an output inside the
# bundle, missing tools.
hostile_bundle "$work/badversion" "1.0 beta"
hostile_bundle "$work/noversion" ""
refused() {
  local expected=$1
  shift
  local status=0
  "$@" >"$work/refused.txt" 2>&1 || status=$?
  [ "$status" -eq 1 ] || { cat "$work/refused.txt" >&2; fail "status $status for $*"; }
  grep -qF "$expected" "$work/refused.txt" || { cat "$work/refused.txt" >&2; fail "no '$expected'"; }
}
mkdir "$work/empty"
refused "is not one a package can have" "$program" package "$work/badversion" --output "$work/empty"
refused "The bundle has no version for its package" "$program" package "$work/noversion" --output "$work/empty"
refused "is inside the bundle" "$program" package "$work/hostile" --output "$work/hostile/out"
refused "Packaging needs dpkg-deb (Debian package dpkg), tar (Debian package tar), gzip (Debian package gzip): install" \
  env PATH="$work/nowhere" "$program" package "$work/hostile" --output "$work/empty"
[ -z "$(ls -A "$work/empty")" ] || fail "a refused run wrote $(ls -A "$work/empty")"
[ ! -e "$work/hostile/out" ] || fail "a refused run made the output folder in the bundle"
echo "1 passed, 0 failed"
