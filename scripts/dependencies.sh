# Sourced by the other scripts: installs the Debian packages the build and
# the tests need, when some are missing.

QUARN_PACKAGES=(
    build-essential cmake ninja-build ccache git pkg-config clang-format
    libabsl-dev libtbb-dev libspdlog-dev libfmt-dev libnanoflann-dev
    libmetis-dev libgtest-dev libgmock-dev libbenchmark-dev
    pybind11-dev python3-dev python3-pytest python3-numpy python3-meshio
    python3-matplotlib
)

quarn_install_dependencies() {
    local missing=()
    local package
    for package in "${QUARN_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null |
            grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if [ "${#missing[@]}" -eq 0 ]; then
        return 0
    fi
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get -o DPkg::Lock::Timeout=300 update -q
    $sudo apt-get -o DPkg::Lock::Timeout=300 install -y -q --no-install-recommends "${missing[@]}"
}

# Common CMake arguments: Ninja, ccache with paths relative to the
# repository, and Debian's Python even when another python3 comes first on
# the PATH.
quarn_cmake_arguments() {
    echo "-G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DPython_EXECUTABLE=/usr/bin/python3"
}
