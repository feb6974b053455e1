#!/usr/bin/env bash
# Installs what is needed, builds in Release and runs the main job on the
# bundled sample data.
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
cmake --build "$build" -j "$(nproc)" --target quarn-section
"$build/tools/quarn-section" data/section.obj
