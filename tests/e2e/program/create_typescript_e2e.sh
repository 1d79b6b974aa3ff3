#!/usr/bin/env bash
# `tanwick create --template typescript`, then what the new project's README says: npm ci
# and npm run build, then tanwick check, then tanwick run of the built bundle, twice: the
# page loads, calls the files service through the tanwick package and shows what it
# answered (one start, then two). The watch build writes www/ again when a source changes.
# npm keeps its cache in NPM_CACHE (in the build tree), never in $HOME. When the npm
# registry cannot be reached and the cache cannot stand in for it, the test is skipped.
#
#   create_typescript_e2e.sh PROGRAM NPM_CACHE PAGE_LIBRARY
set -euo pipefail
program=$1
page_library=$3
skipped=77
export npm_config_cache=$2 npm_config_update_notifier=false npm_config_audit=false npm_config_fund=false
# Offline, npm gives up after one short try instead of minutes of them.
export npm_config_fetch_retries=1 npm_config_fetch_timeout=20000
fail() {
  echo "FAILED: $*" >&2
  echo "0 passed, 1 failed"
  exit 1
}
command -v npm >/dev/null || {
  echo "skipped: npm is not installed (scripts/install-deps.sh)"
  exit "$skipped"
}
work=$(mktemp -d)
started=()
end() {
  local pid
  for pid in "${started[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap end EXIT

# Until FILE holds TEXT (a fixed string), at most SECONDS.
wait_for() {
  local file=$1 text=$2 seconds=$3
  for _ in $(seq $((seconds * 10))); do
    grep -qF -- "$text" "$file" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# A folder name and an application name with the characters a shell or a markup would take.
project="$work/hello \$(touch pwned) app"
# shellcheck disable=SC2016 # the $(...) is the name's text, for no shell to run
name='Hello "TS" & <$(touch pwned)>'
"$program" create "$project" --template typescript --id org.example.Hello --name "$name" >"$work/create.txt" 2>&1 ||
  { cat "$work/create.txt" >&2; fail "create"; }
grep -qF "Next: cd $project && npm ci && npm run build" "$work/create.txt" || { cat "$work/create.txt" >&2; fail "next steps"; }

# Before the build, check tells what to run.
if "$program" check "$project" >"$work/check.txt" 2>&1; then fail "check passed on a project whose www/ is not built"; fi
grep -qF "$project/www: error: the web folder www/ is missing: the application has no page to show; it is built from this project's sources: run npm ci, then npm run build" \
  "$work/check.txt" || { cat "$work/check.txt" >&2; fail "check's message before the build"; }

cd "$project"
if ! npm ci --prefer-offline >"$work/npm-ci.txt" 2>&1; then
  if ! npm ping >"$work/npm-ping.txt" 2>&1; then
    echo "skipped: the npm registry cannot be reached and the npm cache $npm_config_cache cannot stand in for it:"
    grep -m2 "^npm error" "$work/npm-ping.txt" || tail -2 "$work/npm-ping.txt"
    exit "$skipped"
  fi
  cat "$work/npm-ci.txt" >&2
  fail "npm ci"
fi
npm run build >"$work/build.txt" 2>&1 || { cat "$work/build.txt" >&2; fail "npm run build"; }
for file in index.html app.js tanwick.js; do [ -f "www/$file" ] || fail "npm run build wrote no www/$file"; done
cmp -s www/tanwick.js "$page_library" || fail "www/tanwick.js is not the page library the program ships"
grep -qF "<title>Hello &quot;TS&quot; &amp; &lt;\$(touch pwned)&gt;</title>" www/index.html || fail "the name in www/index.html"

"$program" check "$project" >"$work/check.txt" 2>&1 || { cat "$work/check.txt" >&2; fail "check after the build"; }
grep -qxF "$project: no problems found" "$work/check.txt" || { cat "$work/check.txt" >&2; fail "check's verdict"; }

for starts in "1 start" "2 starts"; do
  setsid "$program" run "$project" --data-dir "$work/data" --exit-after-seconds 60 >"$work/run.txt" 2>&1 &
  started+=("$!")
  wait_for "$work/run.txt" "app://localhost/app.js" 60 || { cat "$work/run.txt" >&2; fail "the page did not load"; }
  wait_for "$work/run.txt" "CONSOLE LOG ready: the files service counted $starts" 20 ||
    { cat "$work/run.txt" >&2; fail "the page did not report $starts"; }
  ! grep -q "CONSOLE .*ERROR" "$work/run.txt" || { cat "$work/run.txt" >&2; fail "an error on the page"; }
  kill -- "-${started[-1]}"
  wait "${started[-1]}" || true
  unset 'started[-1]'
done

# The watch build: a change of the script and of a page file reaches www/.
setsid npm run watch >"$work/watch.txt" 2>&1 &
started+=("$!")
wait_for "$work/watch.txt" "Watching src/ and public/" 30 || { cat "$work/watch.txt" >&2; fail "npm run watch"; }
sed -i "s/the files service counted/the files service, watched, counted/" src/main.ts
echo "<!-- changed -->" >>public/index.html
wait_for www/app.js "the files service, watched, counted" 20 || { cat "$work/watch.txt" >&2; fail "the watch build did not rebuild app.js"; }
wait_for www/index.html "<!-- changed -->" 20 || fail "the watch build did not copy public/index.html"

if [ -e "$work/pwned" ] || [ -e pwned ]; then fail "a name was run as a command"; fi
echo "1 passed, 0 failed"
