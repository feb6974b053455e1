#!/usr/bin/env python3
"""Checks that C++ sources follow the project's .clang-format.

Usage: check_format.py CLANG_FORMAT ROOT FOLDER...

Runs CLANG_FORMAT --dry-run -Werror on every .h and .cpp file under the
FOLDERs of ROOT (build trees excluded), prints the files that differ with
the first lines of clang-format's report, and exits 1 if any does.
"""

import pathlib
import subprocess
import sys


def sources(root, folders):
    for folder in folders:
        for path in sorted((root / folder).rglob("*")):
            inside = path.relative_to(root).parts
            if path.suffix in (".h", ".cpp") and "build" not in inside:
                yield path


def main():
    clang_format, root = sys.argv[1], pathlib.Path(sys.argv[2])
    files = list(sources(root, sys.argv[3:]))
    differing = []
    failed = False
    # In batches, to keep command lines short.
    for start in range(0, len(files), 100):
        batch = files[start:start + 100]
        run = subprocess.run(
            [clang_format, "--dry-run", "-Werror", "--style=file"] +
            [str(p) for p in batch],
            capture_output=True, text=True, cwd=root)
        if run.returncode != 0:
            failed = True
            for path in batch:
                if str(path) in run.stderr:
                    differing.append(path)
            print(run.stderr[:2000], end="")
    for path in differing:
        print(f"not formatted: {path.relative_to(root)}")
    if failed:
        print(f"{len(differing)} file(s) differ from .clang-format; run "
              "clang-format -i on them", file=sys.stderr)
        return 1
    print(f"{len(files)} files follow .clang-format")
    return 0


if __name__ == "__main__":
    sys.exit(main())
