# Sourced by the packaging tests that install a Debian package on the machine: they need
# root, take turns (two installs of one package at once would fight over it, and over
# dpkg's lock), and put the machine back as it was, whatever happens.
#
#   require_root_and_apt
#   take_turn_with_other_package_tests
#   temporary_folders+=("$(mktemp -d)")        # removed when the test ends
#   install_package_for_test PACKAGE FILE.deb   # removed again when the test ends
#   expect_package_removed_without_trace PACKAGE
#   hide_folders_and_run FOLDER... -- COMMAND...  # COMMAND sees each FOLDER empty

skipped=77

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

require_root_and_apt() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: installing a Debian package needs root (CI runs as root)"
    exit "$skipped"
  fi
  command -v apt-get >/dev/null || fail "apt-get is not installed"
}

take_turn_with_other_package_tests() {
  exec 9>/var/lock/tanwick-e2e-packages.lock
  flock -w 600 9 || fail "another packaging test held the machine's packages for 10 minutes"
}

package_installed() {
  [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

installed_by_test=()
remove_installed_packages() {
  local package
  for package in "${installed_by_test[@]}"; do
    package_installed "$package" || continue
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -o DPkg::Lock::Timeout=300 "$package" >/dev/null 2>&1 ||
      echo "could not remove $package: run apt-get remove $package" >&2
  done
}
# Folders the test made, removed at its end.
temporary_folders=()
end_package_test() {
  remove_installed_packages
  rm -rf "${temporary_folders[@]}"
}
trap end_package_test EXIT

# For each package the test installed: every path it puts on the machine, and those of
# its folders that were there before.
package_lists=$(mktemp -d)
temporary_folders+=("$package_lists")

install_package_for_test() {
  local package=$1 file=$2 path
  # Never take away what someone installed for themselves.
  if package_installed "$package"; then
    echo "skipped: $package is installed on this machine already, and the test would remove it"
    exit "$skipped"
  fi
  dpkg-deb -c "$file" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' | grep -v '^$' >"$package_lists/$package.paths"
  while IFS= read -r path; do
    if [ -d "$path" ]; then echo "$path"; fi
  done <"$package_lists/$package.paths" >"$package_lists/$package.before"
  installed_by_test+=("$package")
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=300 "$file" ||
    fail "apt-get install $file"
  package_installed "$package" || fail "$package is not installed after apt-get install"
}

expect_package_removed_without_trace() {
  local package=$1 path left=()
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -o DPkg::Lock::Timeout=300 "$package" || fail "apt-get remove $package"
  package_installed "$package" && fail "$package is still installed after apt-get remove"
  while IFS= read -r path; do
    grep -qxF "$path" "$package_lists/$package.before" && continue
    if [ -e "$path" ] || [ -L "$path" ]; then left+=("$path"); fi
  done <"$package_lists/$package.paths"
  [ ${#left[@]} -eq 0 ] || fail "apt-get remove $package left behind: ${left[*]}"
}

hide_folders_and_run() {
  local folders=()
  while [ "$1" != "--" ]; do
    folders+=("$1")
    shift
  done
  shift
  unshare --mount --propagation private bash -c '
    while [ "$1" != "--" ]; do
      # A folder inside one hidden before is gone already.
      if [ -d "$1" ]; then mount -t tmpfs tmpfs "$1" || exit 125; fi
      shift
    done
    shift
    exec "$@"' hide "${folders[@]}" -- "$@"
}
