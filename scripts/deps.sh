#!/usr/bin/env bash
# Installs what building and testing KUpdate needs on Debian 12 (idempotent, quiet when all is there).
# Installed without recommended packages, so everything a script uses is named here: fonts-wine holds
# the symbol font Wine draws the caption buttons with (wine-env.sh copies it into each prefix);
# libssl-dev lets the Linux medium builder sign media, osslsigncode signs the binaries (scripts/sign.sh);
# clang and libclang-rt-14-dev (libFuzzer and the sanitizers' runtimes) build the fuzz harnesses;
# genisoimage writes the medium's CD image, xorriso lists its Joliet tree and p7zip-full (7z) its UDF tree.
# Packages named as arguments are installed as well (the benchmark's peers).
set -euo pipefail
packages=(cmake make g++ g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64 wine wine64
          xvfb xauth xdotool x11-xkb-utils mscompress imagemagick googletest fonts-dejavu-core fonts-liberation
          procps fonts-wine genisoimage xorriso p7zip-full libssl-dev openssl osslsigncode clang libclang-rt-14-dev "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
