#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the game need.
# Does nothing when all of them are present; otherwise installs the missing
# ones as root or through sudo.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build pkg-config clang libclang-rt-14-dev
  # the house tools: layout (./test.sh checks it) and static analysis (./lint.sh)
  clang-format clang-tidy
  # platform: window, GL loading, sound, text, images
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libsdl2-image-dev libepoxy-dev libpng-dev
  # Mesa's software OpenGL, so SDL's offscreen driver can render without a display
  libgl1-mesa-dri libegl1 libegl-mesa0 libgles2
  # math, physics, documents, packets, networking
  libglm-dev libbullet-dev nlohmann-json3-dev libpugixml-dev
  libprotobuf-dev protobuf-compiler libasio-dev
  # debugger UI, formatting and logging, command line
  libimgui-dev libstb-dev libfmt-dev libspdlog-dev libcli11-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the windowed mouse-play check: a virtual X server, X pointer events, trace parsing
  xvfb xdotool jq
  # a font with Chinese and Latin glyphs for the "Main SDF" font asset
  fonts-wqy-microhei
  # a JDK for compiling the Java bridge against jni.h
  default-jdk-headless
  # content tools: the MP3 encoder that turns the sound tool's music into BGM.mp3
  lame
)

missing=()
for package in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  if [[ "$status" != "install ok installed" ]]; then
    missing+=("$package")
  fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
