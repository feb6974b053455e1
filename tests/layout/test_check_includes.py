"""The include-order checker finds each kind of back-edge in a small tree
and lets a sound one pass."""

import pathlib
import subprocess
import sys

import pytest

CHECKER = pathlib.Path(__file__).with_name("check_includes.py")
LAYERS = "basic,mesh,conversion,python"
FOLDERS = "common,identification,topology"


def write_tree(root, files):
    for name, includes in files.items():
        path = root / "quarn" / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text("".join(f"#include <{i}>\n" for i in includes))


def run_checker(root):
    return subprocess.run(
        [sys.executable, str(CHECKER), str(root), "--layers", LAYERS,
         "--folders", FOLDERS, "--private-detail", "conversion"],
        capture_output=True, text=True)


# A sound tree: every include goes down or stays in place.
SOUND = {
    "basic/index.h": [],
    "mesh/mesh.h": ["quarn/basic/index.h", "quarn/basic/detail/table.h"],
    "basic/detail/table.h": [],
    "conversion/common/records.h": ["quarn/mesh/mesh.h"],
    "conversion/identification/step.h": [
        "quarn/conversion/common/records.h",
        "quarn/conversion/conversion_export.h"],
    "conversion/identification/step.cpp": [
        "quarn/conversion/identification/step.h",
        "quarn/conversion/identification/detail/helper.h"],
    "conversion/identification/detail/helper.h": [
        "quarn/conversion/common/records.h"],
    "conversion/topology/driver.h": [
        "quarn/conversion/identification/step.h"],
    "conversion/topology/driver_test.cpp": [
        "quarn/conversion/testing/fixture.h",
        "quarn/conversion/topology/driver.h"],
    "conversion/testing/fixture.h": ["quarn/conversion/common/records.h"],
    "conversion.h": ["quarn/conversion/topology/driver.h"],
    "python/module.cpp": ["quarn/conversion.h"],
}


def test_sound_tree_passes(tmp_path):
    write_tree(tmp_path, SOUND)
    run = run_checker(tmp_path)
    assert run.returncode == 0, run.stdout
    assert run.stdout == ""


@pytest.mark.parametrize("name, include, rule", [
    # A platform layer reaching up into the conversions.
    ("mesh/mesh.h", "quarn/conversion/common/records.h",
     "layer mesh includes the higher layer conversion"),
    # The umbrella header counts as its layer.
    ("basic/index.h", "quarn/conversion.h",
     "layer basic includes the higher layer conversion"),
    # A lower conversion folder reaching up, from a header, a detail
    # source and a test.
    ("conversion/common/records.h", "quarn/conversion/topology/driver.h",
     "conversion folder common includes the higher folder topology"),
    ("conversion/identification/detail/helper.h",
     "quarn/conversion/topology/driver.h",
     "conversion folder identification includes the higher folder topology"),
    ("conversion/identification/step_test.cpp",
     "quarn/conversion/topology/driver.h",
     "conversion folder identification includes the higher folder topology"),
    # An installed header exposing an internal one.
    ("conversion/topology/driver.h",
     "quarn/conversion/identification/detail/helper.h",
     "installed header includes a header that is not installed"),
    # Library code using a test fixture.
    ("conversion/topology/driver.cpp", "quarn/conversion/testing/fixture.h",
     "library code includes a test fixture"),
])
def test_each_back_edge_is_reported(tmp_path, name, include, rule):
    files = dict(SOUND)
    files[name] = files.get(name, []) + [include]
    write_tree(tmp_path, files)
    run = run_checker(tmp_path)
    assert run.returncode == 1
    lines = run.stdout.splitlines()
    assert len(lines) == 1, run.stdout
    assert lines[0].startswith(f"quarn/{name}:")
    assert f"{rule}: {include}" in lines[0]
