# Shared by the set-up scripts: installs the Debian packages the build needs and configures
# and builds one build folder.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 4)"

PACKAGES=(build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libdeflate-dev nlohmann-json3-dev libgtest-dev libbenchmark-dev
  openjdk-17-jdk-headless xvfb xauth)

# install_packages [apt-get install options...]: installs what PACKAGES lists and is missing.
install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$@" "${missing[@]}" >/dev/null
  fi
}

# build DIR [cmake options...] [-- build options...]
build() {
  local dir="$1" configure=()
  shift
  while (($#)) && [ "$1" != "--" ]; do
    configure+=("$1")
    shift
  done
  (($#)) && shift
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${configure[@]}" >/dev/null
  cmake --build "$dir" -j "$JOBS" "$@"
}
