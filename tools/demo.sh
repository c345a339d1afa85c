#!/usr/bin/env bash
# The main job: until the plug-in exists, say what the two builds produced and where.
set -euo pipefail
native=$1; windows=$2
echo "VELTRA-6 demo"
echo "Native build (Linux, sanitizers): $native"
find "$native" -maxdepth 3 -type f \( -name '*.so' -o -name '*.a' \) -not -path '*/_googletest/*' | sort | sed 's/^/  /'
echo "Windows build (mingw-w64): $windows"
find "$windows" -maxdepth 3 -type f \( -name '*.dll' -o -name '*.a' \) -not -path '*/_googletest/*' | sort | sed 's/^/  /'
echo "The plug-in library is not built yet: these are the libraries built so far."
