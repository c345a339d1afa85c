#!/bin/bash
# Lists the functions of a built library that use the vector unit's (VEX-encoded) instructions
# and fails if any of them is not part of the voice routine's lane form: everything else must
# run on a processor without the unit, where the plug-in renders its voices one by one.
#   tools/check_vector_code.sh OBJDUMP LIBRARY
set -euo pipefail
objdump=$1
library=$2
found=$("$objdump" -d -C --no-show-raw-insn "$library" |
  awk '/^[0-9a-f]+ <.*>:$/ { fn = $0; sub(/^[0-9a-f]+ </, "", fn); sub(/>:$/, "", fn) }
       /\tv[a-z0-9]+[ \t]/ { if (!(fn in seen)) { seen[fn] = 1; print fn } }')
lane=$(grep -E 'VectorLanes|RunVoiceRoutineLanes|LaneFloat|LaneMask|LaneWords|VoiceLaneBlock' <<<"$found" || true)
other=$(grep -vE 'VectorLanes|RunVoiceRoutineLanes|LaneFloat|LaneMask|LaneWords|VoiceLaneBlock' <<<"$found" || true)
echo "lane functions with vector instructions: $(grep -c . <<<"$lane" || true)"
if [ -z "$lane" ]; then
  echo "no lane function uses the vector unit: the lane form was built without it" >&2
  exit 1
fi
if [ -n "$other" ]; then
  echo "vector instructions outside the lane form:" >&2
  echo "$other" >&2
  exit 1
fi
