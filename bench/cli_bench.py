#!/usr/bin/env python3
"""Times the `quarn` command, as a user runs it, on the plate with a hole
of data/make_samples.py made finer: a binary STL soup of about 250 k and
1 M triangles, converted into a BRep, written as VTU and drawn. Prints the
time of each stage the command reports (--json), the whole run's wall
time and the peak resident memory of the command.

Run with Debian's interpreter and the modules of a Release build on the
path, under the build lock:

    PYTHONPATH=src/quarn/python:<build>/python \\
        flock /tmp/quarn_build.lock /usr/bin/python3 bench/cli_bench.py

--angle DEG adds the sharp features stage.
"""
import argparse
import json
import os
import pathlib
import resource
import subprocess
import sys
import tempfile
import time

import meshio

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "data"))
from make_samples import plate_with_hole  # noqa: E402


def plate_divisions(triangles):
    """Returns (around, across, through) giving about `triangles`
    triangles, the divisions in the ratio of the sample's."""
    scale = (triangles / (4 * 48 * 8)) ** 0.5
    return (max(8, round(48 * scale / 8) * 8), max(1, round(5 * scale)),
            max(1, round(3 * scale)))


def run(path, folder, angle):
    command = [sys.executable, "-m", "quarn", "brep", str(path), "--json",
               "--quiet", "-o", str(folder / "plate.vtu"), "--png",
               str(folder / "plate.png")]
    if angle is not None:
        command += ["--angle", str(angle)]
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    start = time.perf_counter()
    done = subprocess.run(command, capture_output=True, text=True)
    wall = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"quarn failed ({done.returncode}): {done.stderr}")
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    return json.loads(done.stdout), wall, max(peak, before)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", type=int, nargs="+",
                        default=[250_000, 1_000_000])
    parser.add_argument("--angle", type=float)
    arguments = parser.parse_args()
    with tempfile.TemporaryDirectory() as name:
        folder = pathlib.Path(name)
        for size in arguments.sizes:
            points, triangles = plate_with_hole(*plate_divisions(size))
            path = folder / "plate.stl"
            meshio.write(path, meshio.Mesh(points, [("triangle", triangles)]),
                         binary=True)
            result, wall, peak = run(path, folder, arguments.angle)
            stages = ", ".join(f"{s['stage']} {s['seconds']:.2f} s"
                               for s in result["stages"])
            counts = result["counts"]
            print(f"{len(triangles):>9} triangles "
                  f"({os.path.getsize(path) / 2**20:.0f} MiB STL): "
                  f"{stages}; wall {wall:.2f} s; peak RSS "
                  f"{peak / 1024:.0f} MiB; {counts['surfaces']} surfaces, "
                  f"{counts['lines']} lines, {counts['blocks']} blocks",
                  flush=True)


if __name__ == "__main__":
    main()
