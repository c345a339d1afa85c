#!/bin/sh
# tools/wine-prefix-home against made-up prefixes: a prefix whose user folders lead out of the
# build's wine home is removed, any other is kept as it is.
#   wine_prefix_home_test.sh WINE_PREFIX_HOME WORK_FOLDER
check_home=$1
work=$2
rm -rf "$work" && mkdir -p "$work/home/sub" "$work/elsewhere" || exit 1
home=$work/home
fails=0
# case name | links to make in the prefix's user folder (name=target ...) or "none" for no
#   prefix, "empty" for a prefix without user folders | expected: kept or removed
check() {
  name=$1
  prefix=$work/prefix
  rm -rf "$prefix"
  case "$2" in
    none) ;;
    empty) mkdir -p "$prefix/dosdevices" && echo reg >"$prefix/system.reg" ;;
    *)
      mkdir -p "$prefix/drive_c/users/someone/AppData" && echo reg >"$prefix/system.reg"
      for pair in $2; do ln -s "${pair#*=}" "$prefix/drive_c/users/someone/${pair%%=*}"; done
      ;;
  esac
  "$check_home" "$prefix" "$home" >"$work/output.txt" 2>&1
  rc=$?
  if [ -e "$prefix" ] || [ "$2" = none ]; then got=kept; else got=removed; fi
  said=$(grep -c 'making the prefix again' "$work/output.txt")
  want_said=0
  [ "$3" = removed ] && want_said=1
  if [ "$rc" -ne 0 ] || [ "$got" != "$3" ] || [ "$said" -ne "$want_said" ]; then
    echo "FAILED: $name: exit $rc, prefix $got (expected $3), note printed $said times"
    cat "$work/output.txt"
    fails=$((fails + 1))
  else
    echo "ok: $name"
  fi
}
check "no prefix yet" none kept
check "a prefix still being made" empty kept
check "folders lead to the home" "Desktop=$home Documents=$home/sub" kept
check "folders lead to the user's home" "Desktop=$work/elsewhere Documents=$work/elsewhere" removed
check "one folder leads out" "Desktop=$home Music=$work/elsewhere" removed
check "a folder beside the home with its name as a prefix" "Documents=${home}2" removed
check "a relative link" "Documents=../../.." removed
[ "$fails" -eq 0 ] || exit 1
echo "all cases passed"
