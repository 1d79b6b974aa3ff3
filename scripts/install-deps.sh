#!/usr/bin/env bash
# Installs the Debian packages the project needs, skipping those already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  # LLVM's linker, for quick links
  lld
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libexpat1-dev libpcre2-dev
  libglib2.0-dev libgtk-4-dev libwebkitgtk-6.0-dev libx11-dev libxtst-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-tools
  # the media service: AAC for m4a recordings (avenc_aac), and the discoverer its tests compare with
  gstreamer1.0-libav gstreamer1.0-plugins-base-apps
  shared-mime-info xvfb xauth nodejs
  # a font file for the end-to-end probe of the page's FontFace
  fonts-dejavu-core
  # gio and dbus-run-session, for the end-to-end tests of the desktop's URL handlers and single instance
  libglib2.0-bin dbus-daemon
  # a comma-decimal locale (generated below), for the tests that numbers never follow the user's locale
  locales
  # the web view's media decoders (mp3, mp4, webm), and encoders for the media the end-to-end tests make
  gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly
  # ICU, for the date picker's month and weekday names and its clock
  libicu-dev
  # WebKit's WebDriver (WebKitWebDriver), which drives the program started with --automation
  webkit2gtk-driver
  # clang and its fuzzing runtime, for the parsers' fuzzers (make fuzz) and the sanitizer
  # build (make asan); its format and lint tools, and Python for the lint's cache (make lint)
  clang libclang-rt-14-dev clang-format-14 clang-tidy-14 python3
  # the capture service: the recorder screen's microphone and record/stop pictures (x264enc
  # for its movies comes with plugins-ugly, appsink and the discoverer with plugins-base)
  adwaita-icon-theme
  # packaging (make deb, tanwick package) and its checks: lintian, desktop-file-validate,
  # appstreamcli; dpkg-shlibdeps comes with dpkg-dev (build-essential)
  lintian desktop-file-utils appstream dpkg-dev
  # the secrets plug-in (examples/plugins/secrets) and its end-to-end test's secret service
  libsecret-1-dev gnome-keyring
)
# npm, for the page API's TypeScript and the TypeScript example's bundler (installed below
# from their lock files); a Node.js that brings its own npm needs no other
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

generate_test_locale() {
  locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8' && return 0
  [ -f /usr/share/i18n/locales/de_DE ] || return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 || true
}
trap generate_test_locale EXIT

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The npm packages of the page API (TypeScript) and of the TypeScript example (TypeScript,
# esbuild), exactly as their lock files say; again only when a lock file changed.
root="$(cd "$(dirname "$0")/.." && pwd)"
for folder in js examples/notes-ts; do
  if [ ! -f "$root/$folder/node_modules/.package-lock.json" ] ||
     [ "$root/$folder/package-lock.json" -nt "$root/$folder/node_modules/.package-lock.json" ]; then
    echo "npm ci in $folder"
    (cd "$root/$folder" && npm ci --no-audit --no-fund)
  fi
done
