#!/bin/sh
# Installs the Debian packages the builds need, only those that are missing; with arguments,
# those packages instead (the fuzz tree's own, for example).
# amsynth and zynaddsubfx-vst are VST 2.4 instruments that the host's tests play.
# libboost-dev gives the boost.interprocess headers of the inter-process MIDI link (both builds).
# fonts-wine gives wine the faces that Windows has and the editor's script names (Tahoma): without
# it wine draws whatever face the machine has in their place, with other widths and strokes.
set -e
pkgs="cmake ninja-build ccache g++ make googletest libgtest-dev libgmock-dev libbenchmark-dev
      libboost-dev g++-mingw-w64-x86-64-posix wine wine64 fonts-wine xvfb xauth clang-format
      amsynth zynaddsubfx-vst"
[ $# -gt 0 ] && pkgs="$*"
missing=""
for p in $pkgs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends $missing
