#!/usr/bin/env bash
# The main job: play the demo phrase through the plug-in library, once as the Windows DLL
# under wine and once as the native library, into WAV files under build/demo/.
set -euo pipefail
native=$1; windows=$2
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(cd "$(dirname "$native")" && pwd)/demo
midi=$root/data/demo/demo.mid
mkdir -p "$out"
echo "VELTRA-6 demo: $midi"

echo
echo "== Windows plug-in under wine: $windows/plugin/veltra6.dll"
# Wine runs with the build's own home, as in `make test`: making a prefix links its user
# folders to the home and writes menu entries there.
prefix=${WINEPREFIX:-$root/build/wineprefix}
wine_home=${WINE_HOME:-$root/build/wine-home}
mkdir -p "$wine_home"
"$root/tools/wine-prefix-home" "$prefix" "$wine_home"
(
  export HOME=$wine_home XDG_CONFIG_HOME=$wine_home/.config XDG_DATA_HOME=$wine_home/.local/share \
    XDG_CACHE_HOME=$wine_home/.cache
  test -f "$prefix/system.reg" || wineboot -i >/dev/null 2>&1 || true
  "$root/tools/wine-run" "$windows/tools/vsthost/vsthost.exe" "Z:$windows/plugin/veltra6.dll" \
    --midi "Z:$midi" --out "Z:$out/veltra6-windows.wav" 2>&1 | grep -v '^[0-9a-f]*:err:'
)

echo
echo "== Native plug-in: $native/plugin/veltra6.so"
"$native/tools/vsthost/vsthost" "$native/plugin/veltra6.so" --midi "$midi" \
  --out "$out/veltra6-native.wav"

echo
echo "WAV files (32-bit float, stereo, 48000 Hz):"
ls -l "$out"/veltra6-windows.wav "$out"/veltra6-native.wav | awk '{print "  " $NF " (" $5 " bytes)"}'
if cmp -s "$out"/veltra6-windows.wav "$out"/veltra6-native.wav; then
  echo "The Windows and native renders are identical, bit for bit."
else
  echo "The Windows and native renders differ." >&2
  exit 1
fi
