#!/usr/bin/env python3
"""Times the Python bindings on the work of bench/python_bench.cpp: a
triangulated surface of the grid of side x side squares (side 708: about
1 M triangles on 500 k vertices) built from numpy arrays, with its
adjacency, then its points, triangles and adjacency read back as arrays.

Run with Debian's interpreter and the modules of a Release build on the
path:

    PYTHONPATH=<build>/python /usr/bin/python3 bench/python_bench.py \\
        --cpp <build>/bench/python_bench

With --cpp, the C++ benchmark runs too and the ratios are printed.
"""
import argparse
import json
import subprocess
import time

import numpy as np

# The platform module alone: the meshes need no conversion library.
import quarn_py_platform as quarn


def grid(side):
    """Returns the points and triangles of the C++ benchmark's grid, in
    its order: vertex (i, j) is j * (side + 1) + i; each square gives two
    triangles along its diagonal from the lower left corner."""
    row = side + 1
    i, j = np.meshgrid(np.arange(row), np.arange(row))
    points = np.column_stack([i.ravel(), j.ravel(), np.zeros(row * row)])
    corner = (np.arange(side)[:, None] * row + np.arange(side)).ravel()
    first = np.column_stack([corner, corner + 1, corner + row + 1])
    second = np.column_stack([corner, corner + row + 1, corner + row])
    triangles = np.stack([first, second], axis=1).reshape(-1, 3)
    return points.astype(np.float64), triangles


def build(points, triangles):
    mesh = quarn.TriangulatedSurface3D.create()
    builder = quarn.SurfaceMeshBuilder3D.create(mesh)
    builder.create_points(points)
    builder.create_triangles(triangles)
    builder.compute_polygon_adjacencies()
    return mesh


def read_back(mesh):
    return mesh.points(), mesh.triangles(), mesh.polygon_adjacents()


def best_time(repeat, work, cleanup=lambda result: None):
    """Returns the shortest of `repeat` runs of work(), in milliseconds;
    cleanup(result) runs outside the timing."""
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        result = work()
        best = min(best, time.perf_counter() - start)
        cleanup(result)
        del result
    return 1000 * best


def cpp_times(program, side):
    output = subprocess.run(
        [program, "--benchmark_format=json",
         f"--benchmark_filter=/{side}$"],
        check=True, capture_output=True, text=True).stdout
    return {entry["name"].split("/")[0]: entry["real_time"]
            for entry in json.loads(output)["benchmarks"]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--side", type=int, default=708)
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--cpp", help="the C++ python_bench program")
    arguments = parser.parse_args()

    points, triangles = grid(arguments.side)
    triangles32 = triangles.astype(np.uint32)
    mesh = build(points, triangles)
    times = {
        "BM_BuildFromArrays": best_time(
            arguments.repeat, lambda: build(points, triangles)),
        "BM_BuildFromArrays uint32": best_time(
            arguments.repeat, lambda: build(points, triangles32)),
        "BM_ReadBack": best_time(arguments.repeat, lambda: read_back(mesh)),
    }
    print(f"{len(triangles)} triangles, {len(points)} vertices")
    reference = cpp_times(arguments.cpp, arguments.side) \
        if arguments.cpp else {}
    for name, milliseconds in times.items():
        line = f"{name:28s} python {milliseconds:9.1f} ms"
        cpp = reference.get(name.split()[0])
        if cpp:
            line += f"   C++ {cpp:9.1f} ms   ratio {milliseconds / cpp:.2f}"
        print(line)


if __name__ == "__main__":
    main()
