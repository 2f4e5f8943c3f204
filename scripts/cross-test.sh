#!/usr/bin/env bash
# Builds the game for a phone's CPU with Debian's cross compiler and runs every test that needs
# no SDL under qemu user-mode emulation; then checks that every level's board lies exactly
# where the host build puts it. See docs/cross.md.
#   scripts/cross-test.sh aarch64    64-bit ARM (arm64-v8a), build in build-aarch64/
#   scripts/cross-test.sh armhf      32-bit ARM hard-float (armeabi-v7a), build in build-armhf/
source "$(dirname "$0")/common.sh"

case "${1:-}" in
  aarch64) triplet=aarch64-linux-gnu debarch=arm64 qemu=qemu-aarch64 ;;
  armhf) triplet=arm-linux-gnueabihf debarch=armhf qemu=qemu-arm ;;
  *)
    echo "usage: $0 aarch64|armhf" >&2
    exit 2
    ;;
esac
cpu="$1"
dir="$ROOT/build-$cpu"
prefix="$dir/target"
emulator=("$qemu" -L "/usr/$triplet")
mkdir -p "$dir"

# The host build (for the comparison at the end), then the cross tools. Nothing is installed
# for the foreign architecture: the cross compiler brings its C library under /usr/<triplet>,
# and qemu's -L finds it there (qemu-user-binfmt is a recommendation left out: no binfmt).
install_packages
PACKAGES=("g++-$triplet" qemu-user googletest)
install_packages --no-install-recommends

# GoogleTest for the target from the sources Debian ships, and the header-only nlohmann-json,
# in one prefix that the toolchain file searches.
if [ ! -f "$prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  echo "== GoogleTest for $triplet"
  cmake -S /usr/src/googletest -B "$dir/googletest" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchains/$triplet.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
  cmake --build "$dir/googletest" -j "$JOBS" >/dev/null
  cmake --install "$dir/googletest" >/dev/null
fi
mkdir -p "$prefix/include" "$prefix/share/cmake"
ln -sfn /usr/include/nlohmann "$prefix/include/nlohmann"
rm -rf "$prefix/share/cmake/nlohmann_json"
cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"

# A JVM of the target for the host-bridge tests: the target's openjdk-17-jre-headless and zlib
# unpacked into the build folder with apt's own lists for that architecture (the host's apt
# and dpkg state are left alone). Without one, the bridge tests are skipped and say why.
jvm_root="$dir/target-jvm"
jvm_home="$jvm_root/usr/lib/jvm/java-17-openjdk-$debarch"
jvm_lib="$jvm_home/lib/server/libjvm.so"
fetch_jvm() {
  local apt="$dir/target-apt"
  local o=(-o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "Dir::State::status=$apt/status"
    -o "APT::Architecture=$debarch" -o "APT::Architectures::=$debarch" -o "APT::Sandbox::User=root")
  rm -rf "$apt" "$jvm_root"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/debs"
  : > "$apt/status"
  apt-get -qq "${o[@]}" update &&
    (cd "$apt/debs" && apt-get -qq "${o[@]}" download openjdk-17-jre-headless zlib1g) || return 1
  for deb in "$apt"/debs/*.deb; do dpkg -x "$deb" "$jvm_root" || return 1; done
  # libzip.so finds zlib beside itself ($ORIGIN); qemu's -L root does not hold it.
  cp -P "$jvm_root"/lib/"$triplet"/libz.so.1* "$jvm_home/lib/" || return 1
  [ -f "$jvm_lib" ]
}
if [ -f "$jvm_lib" ] || fetch_jvm; then
  jvm_opts=(-DJAVA_JVM_LIBRARY="$jvm_lib")
else
  echo "== no $debarch JVM could be fetched (apt-get download of openjdk-17-jre-headless failed):" \
    "the host-bridge tests are skipped"
  rm -rf "$jvm_root"
  jvm_opts=(-DJAVA_JVM_LIBRARY=JAVA_JVM_LIBRARY-NOTFOUND)
fi

echo "== build for $triplet in $dir"
build "$dir" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchains/$triplet.cmake" -DCORVALEN_TARGET_PREFIX="$prefix" \
  -DCORVALEN_WERROR=ON -DCORVALEN_SDL=OFF -DCORVALEN_BENCH=OFF "${jvm_opts[@]}"

echo "== tests under $qemu"
(cd "$dir" && ctest --output-on-failure -j "$JOBS")

# Every level's board bit for bit (hexadecimal floats), then the whole observable behaviour
# (each level played by a fixed script with its dumps, and seeded monkey runs) as text.
echo "== layouts and behaviour against the host build"
build "$ROOT/build" -DCORVALEN_WERROR=ON
"$ROOT/build/tests/layout_dump" > "$dir/layouts-host.txt"
"${emulator[@]}" "$dir/tests/layout_dump" > "$dir/layouts-$1.txt"
# must_match WHAT DIFF_FILE DIFF_ARGS...: the two must be identical, else the first lines of
# the difference are shown and the run fails.
must_match() {
  local what="$1" out="$2"
  shift 2
  if ! diff "$@" > "$out"; then
    echo "$what differ between the host and $cpu (first lines of $out):"
    head -40 "$out"
    exit 1
  fi
}
must_match "tile positions or boxes" "$dir/layouts.diff" -u "$dir/layouts-host.txt" "$dir/layouts-$1.txt"
rm -rf "$dir/snapshot-host" "$dir/snapshot-$1"
"$ROOT/tools/behaviour_snapshot.sh" "$ROOT/build" "$dir/snapshot-host"
"$ROOT/tools/behaviour_snapshot.sh" "$dir" "$dir/snapshot-$1" "${emulator[@]}"
must_match "traces or dumps" "$dir/snapshot.diff" -r "$dir/snapshot-host" "$dir/snapshot-$1"
echo "== $1: every test passed; $(grep -c '^level' "$dir/layouts-$1.txt") levels and their play identical to the host"
