#!/usr/bin/env bash
# The whole plug-in through the command-line host, two builds against each other on one
# shared machine: host rate 48000, 20-second renders, the builds' runs interleaved round by
# round; prints each case's median real-time factor (audio seconds per process CPU second)
# for both and their ratio. Idle cases also check that the output ends in exact zeros.
#
# usage: bench/compare_plugin.sh BASE_BUILD_DIR NEW_BUILD_DIR [ROUNDS] [CASE...]
#   a build dir holds plugin/veltra6.so and tools/vsthost/vsthost (a Release tree);
#   cases: chord96 chord48 idle96, each at blocks 512 and 64 (default: all)
set -euo pipefail

base=$1
new=$2
rounds=${3:-5}
shift $(($# < 3 ? $# : 3))
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(chord96 chord48 idle96)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# An eight-note chord held through the render.
for key in 48 52 55 59 62 64 67 71; do echo "0 $key 100 960000"; done >"$work/chord.txt"
: >"$work/none.txt"

# The default state with the 48 kHz engine: the new build's chunk, its engine-rate record
# (code 0FFFC006h, big-endian code and value pairs) set to index 2.
"$new/tools/vsthost/vsthost" "$new/plugin/veltra6.so" --length 0.01 \
  --save-chunk "$work/default.chunk" >/dev/null
python3 - "$work/default.chunk" "$work/e48.chunk" <<'EOF'
import struct, sys
d = bytearray(open(sys.argv[1], 'rb').read())
for i in range(0, len(d) - 7, 8):
    if struct.unpack('>I', d[i:i + 4])[0] == 0x0FFFC006:
        d[i + 4:i + 8] = struct.pack('>I', 2)
open(sys.argv[2], 'wb').write(d)
EOF
chunk48=$work/e48.chunk

run() {  # build notes block [chunk] -> real-time factor
  local build=$1 notes=$2 block=$3 chunk=${4:-} out
  local args=("$build/plugin/veltra6.so" --notes "$notes" --length 20 --block "$block")
  [ -n "$chunk" ] && args+=(--load-chunk "$chunk")
  [ "$notes" = "$work/none.txt" ] && args+=(--out "$work/idle.wav")
  out=$("$build/tools/vsthost/vsthost" "${args[@]}")
  sed -n 's/.*real-time factor \([0-9.]*\).*/\1/p' <<<"$out"
}

median() { sort -g | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }

# Exact zeros over the last ten seconds of the idle render (32-bit float WAV, 2 channels).
tail_is_zero() {
  python3 - "$work/idle.wav" <<'EOF'
import struct, sys
data = open(sys.argv[1], 'rb').read()
at = data.find(b'data') + 8
samples = struct.unpack('<%df' % ((len(data) - at) // 4), data[at:])
tail = samples[len(samples) // 2:]
print('exact-zero' if all(x == 0.0 for x in tail) else 'NOT-zero max %g' % max(abs(x) for x in tail))
EOF
}

printf '%-8s %5s %12s %12s %8s\n' case block base new ratio
for c in "${cases[@]}"; do
  case $c in
    chord96) notes=$work/chord.txt chunk= ;;
    chord48) notes=$work/chord.txt chunk=$chunk48 ;;
    idle96) notes=$work/none.txt chunk= ;;
    *) echo "unknown case $c" >&2; exit 2 ;;
  esac
  for block in 512 64; do
    : >"$work/base" && : >"$work/new"
    zero=
    for ((r = 0; r < rounds; ++r)); do
      run "$base" "$notes" "$block" "$chunk" >>"$work/base"
      run "$new" "$notes" "$block" "$chunk" >>"$work/new"
      [ "$c" = idle96 ] && zero=$(tail_is_zero)
    done
    b=$(median <"$work/base") n=$(median <"$work/new")
    printf '%-8s %5s %12s %12s %8.2f %s\n' "$c" "$block" "$b" "$n" \
      "$(awk -v b="$b" -v n="$n" 'BEGIN {print n / b}')" "$zero"
  done
done
