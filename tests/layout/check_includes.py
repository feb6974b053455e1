#!/usr/bin/env python3
"""Checks that the project's includes follow its layering.

Usage: check_includes.py SRC --layers L1,L2,... --folders F1,F2,...
                         [--private-detail L,...]

SRC is the source root holding quarn/. Rules, each a list of violations:

- a file of layer L (src/quarn/L/, or the umbrella header src/quarn/L.h)
  includes no header of a layer listed after L in --layers;
- a file of a conversion folder F (src/quarn/conversion/F/...) includes no
  header of a folder listed after F in --folders;
- a header installed by a layer of --private-detail (one outside its
  detail/ and testing/ folders) includes no header that is not installed:
  nothing from a detail/ or testing/ folder of such a layer;
- only tests (*_test.cpp) and test fixtures (testing/ folders) include a
  test fixture.

Prints one line per violation ("file:line: rule: include") and exits 1 when
there is any, 0 otherwise.
"""

import argparse
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"](quarn/[^>"]+)[>"]')


def parts_of(path):
    """Returns the path parts below quarn/ of a source or include path."""
    parts = pathlib.PurePosixPath(path).parts
    return parts[parts.index("quarn") + 1:]


def layer_of(parts):
    """Returns the layer of a path below quarn/ ('conversion.h' counts as
    the conversion layer)."""
    if len(parts) == 1:
        return parts[0][:-2] if parts[0].endswith(".h") else None
    return parts[0]


def folder_of(parts):
    """Returns the conversion folder of a path below quarn/, or None for a
    file outside the conversion folders (the umbrella header, the export
    header)."""
    if len(parts) >= 3 and parts[0] == "conversion":
        return parts[1]
    return None


def is_fixture(parts):
    return "testing" in parts[:-1]


def is_private(parts, private_layers):
    """Tells whether a header of a layer with private internals is kept out
    of the installation."""
    return layer_of(parts) in private_layers and (
        "detail" in parts[:-1] or is_fixture(parts))


def check(src, layers, folders, private_layers):
    violations = []
    root = pathlib.Path(src) / "quarn"
    files = sorted(p for p in root.rglob("*") if p.suffix in (".h", ".cpp"))
    for path in files:
        own = parts_of(path.relative_to(src).as_posix())
        own_layer = layer_of(own)
        if own_layer not in layers:
            continue
        own_folder = folder_of(own)
        is_test = path.name.endswith("_test.cpp")
        installed = path.suffix == ".h" and not is_private(own, private_layers)
        for number, line in enumerate(path.read_text().splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = parts_of(match.group(1))
            where = f"{path.relative_to(src)}:{number}"
            target_layer = layer_of(target)
            if (target_layer in layers and
                    layers.index(target_layer) > layers.index(own_layer)):
                violations.append(
                    f"{where}: layer {own_layer} includes the higher layer "
                    f"{target_layer}: {match.group(1)}")
            target_folder = folder_of(target)
            if (own_folder in folders and target_folder in folders and
                    folders.index(target_folder) > folders.index(own_folder)):
                violations.append(
                    f"{where}: conversion folder {own_folder} includes the "
                    f"higher folder {target_folder}: {match.group(1)}")
            if installed and is_private(target, private_layers):
                violations.append(
                    f"{where}: installed header includes a header that is "
                    f"not installed: {match.group(1)}")
            if (is_fixture(target) and not is_test and
                    not is_fixture(own)):
                violations.append(
                    f"{where}: library code includes a test fixture: "
                    f"{match.group(1)}")
    return violations


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("src")
    parser.add_argument("--layers", required=True)
    parser.add_argument("--folders", required=True)
    parser.add_argument("--private-detail", default="")
    args = parser.parse_args()
    violations = check(args.src, args.layers.split(","),
                       args.folders.split(","),
                       [l for l in args.private_detail.split(",") if l])
    for violation in violations:
        print(violation)
    if violations:
        print(f"{len(violations)} include(s) against the layering",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
