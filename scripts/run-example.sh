#!/usr/bin/env bash
# Installs what is needed, builds in Release and runs the main job on the
# bundled sample data: separate surfaces into a BRep with quarn-brep, then
# the quarn command on a triangle soup (with its sharp features, a VTU and
# a picture) and on a tetrahedral mesh of two regions. Outputs go to out/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
source scripts/dependencies.sh
quarn_install_dependencies

export CCACHE_BASEDIR="$root"
build="$root/build/release"
# shellcheck disable=SC2046
cmake -S . -B "$build" $(quarn_cmake_arguments) -DCMAKE_BUILD_TYPE=Release \
    -DQUARN_BUILD_TESTS=OFF -DQUARN_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j "$(nproc)" --target quarn-brep quarn-section \
    quarn_py_platform quarn_conversion_py_model
mkdir -p out

echo "== quarn-brep data/two_boxes.obj"
"$build/tools/quarn-brep" data/two_boxes.obj

# The quarn command from the build tree (installed, it is `quarn`).
quarn() {
    PYTHONPATH="$root/src/quarn/python:$build/python" \
        /usr/bin/python3 -m quarn "$@"
}
echo
echo "== quarn brep data/plate_with_hole.stl --angle 120"
quarn brep data/plate_with_hole.stl --angle 120 \
    -o out/plate_with_hole.vtu --png out/plate_with_hole.png
echo
echo "== quarn solid data/two_regions.msh"
quarn solid data/two_regions.msh -o out/two_regions.oq_brep
echo
echo "Written: out/plate_with_hole.vtu, out/plate_with_hole.png," \
    "out/two_regions.oq_brep"
