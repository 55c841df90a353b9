#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is
# missing. Does nothing on a machine that has them all.
set -euo pipefail

packages=(cmake ninja-build g++ clang libclang-rt-14-dev binutils clang-format libgtest-dev libbenchmark-dev libsuitesparse-dev nlohmann-json3-dev)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "setup.sh: missing packages: ${missing[*]} (run as root to install them)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
