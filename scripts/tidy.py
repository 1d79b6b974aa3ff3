#!/usr/bin/env python3
"""Runs clang-tidy (.clang-tidy's checks) on the system and platform code.

Usage: scripts/tidy.py BUILD_DIR

Takes each file's command from BUILD_DIR/compile_commands.json. Analysing the whole tree
takes about half an hour on two cores, so a file that passed is remembered in a cache
(TANWICK_TIDY_CACHE, default ~/.cache/tanwick-tidy) under a key made of its preprocessed
text, the configuration and the tool's version: only code that changed, or whose headers
changed, is analysed again. Prints every finding; exits 1 when there is one.
"""
import concurrent.futures
import hashlib
import json
import os
import pathlib
import shlex
import subprocess
import sys

TIDY = "clang-tidy-14"
CHECKED = ("app/", "host/", "webview/", "plugins/", "platform/")
# Tests and their support code are left to the compiler's warnings.
NOT_CHECKED_SUFFIXES = ("_test.cpp", "_e2e.cpp")
NOT_CHECKED_FOLDER = "/testing/"


def preprocessed_key(entry, root, config, version):
    arguments = entry.get("arguments") or shlex.split(entry["command"])
    command, skip = [], False
    for argument in arguments:
        if skip:
            skip = False
            continue
        if argument in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if argument in ("-c", "-MD", "-MMD"):
            continue
        command.append(argument)
    # Without line markers and with __FILE__ relative, the text is the same in any clone.
    command += ["-E", "-P", f"-fmacro-prefix-map={root}/="]
    text = subprocess.run(command, cwd=entry["directory"], capture_output=True, check=True).stdout
    digest = hashlib.sha256()
    for part in (version, config, os.path.relpath(entry["file"], root).encode()):
        digest.update(part)
        digest.update(b"\0")
    digest.update(text)
    return digest.hexdigest()


def main():
    build_dir = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
    root = pathlib.Path(__file__).resolve().parent.parent
    cache = pathlib.Path(os.environ.get("TANWICK_TIDY_CACHE", pathlib.Path.home() / ".cache" / "tanwick-tidy"))
    cache.mkdir(parents=True, exist_ok=True)
    config = (root / ".clang-tidy").read_bytes()
    version = subprocess.run([TIDY, "--version"], capture_output=True, check=True).stdout
    entries = []
    for entry in json.loads((build_dir / "compile_commands.json").read_text()):
        relative = os.path.relpath(entry["file"], root)
        if (relative.startswith(CHECKED) and not relative.endswith(NOT_CHECKED_SUFFIXES)
                and NOT_CHECKED_FOLDER not in relative):
            entries.append(entry)

    def check(entry):
        stamp = cache / preprocessed_key(entry, str(root), config, version)
        if stamp.exists():
            return entry["file"], True, ""
        run = subprocess.run([TIDY, "-p", str(build_dir), "--quiet", entry["file"]], capture_output=True, text=True)
        findings = "\n".join(line for line in run.stdout.splitlines() if line.strip())
        passed = run.returncode == 0 and "warning:" not in findings and "error:" not in findings
        if passed:
            stamp.touch()
        return entry["file"], passed, findings

    failed = 0
    jobs = int(os.environ.get("TANWICK_TIDY_JOBS", os.cpu_count() or 1))
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for file, passed, findings in pool.map(check, sorted(entries, key=lambda e: e["file"])):
            if not passed:
                failed += 1
                print(f"clang-tidy: {os.path.relpath(file, root)}\n{findings}", flush=True)
    print(f"clang-tidy: {len(entries)} files, {failed} with findings")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
