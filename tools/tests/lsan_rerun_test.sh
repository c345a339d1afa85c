#!/bin/sh
# tools/lsan-rerun against stand-in programs whose output and exit code are those of a test
# program ending in each way: only a run whose cases all passed and whose leak checker's tracer
# crashed is run again, once.
#   lsan_rerun_test.sh LSAN_RERUN WORK_FOLDER
rerun=$1
work=$2
mkdir -p "$work" || exit 1
passed='[  PASSED  ] 3 tests.'
failed='[  FAILED  ] 1 test, listed below:'
tracer='Tracer caught signal 11: addr=0x0 pc=0x7f0000001234 sp=0x7f0000005678
==4242==LeakSanitizer has encountered a fatal error.
==4242==HINT: For debugging, try setting environment variable LSAN_OPTIONS=verbosity=1:log_threads=1'
leak='==4242==ERROR: LeakSanitizer: detected memory leaks
Direct leak of 8 byte(s) in 1 object(s) allocated from:
SUMMARY: AddressSanitizer: 8 byte(s) leaked in 1 allocation(s).'
asan='==4242==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010'
ubsan='engine/sim/voice.cpp:10:5: runtime error: signed integer overflow'

fails=0
# case name | output of the first run | its exit code | of later runs | their exit code |
#   expected runs | expected exit code of lsan-rerun
check() {
  name=$1
  printf '%s\n' "$2" >"$work/first.txt"
  printf '%s\n' "$4" >"$work/later.txt"
  rm -f "$work/runs"
  cat >"$work/program" <<PROGRAM
#!/bin/sh
echo run >>"$work/runs"
if [ \$(wc -l <"$work/runs") -eq 1 ]; then cat "$work/first.txt"; exit $3; fi
cat "$work/later.txt"; exit $5
PROGRAM
  chmod +x "$work/program"
  "$rerun" "$work/program" >"$work/output.txt" 2>&1
  rc=$?
  runs=$(wc -l <"$work/runs")
  said=$(grep -c 'once more' "$work/output.txt")
  expected_said=$(($6 - 1))
  if [ "$runs" -ne "$6" ] || [ "$rc" -ne "$7" ] || [ "$said" -ne "$expected_said" ]; then
    echo "FAILED: $name: $runs runs (expected $6), exit code $rc (expected $7)," \
      "$said notes of a rerun (expected $expected_said); output:"
    cat "$work/output.txt"
    fails=$((fails + 1))
  fi
}

check 'a pass' "$passed" 0 "" 0 1 0
check 'a failed case' "$failed" 1 "$passed" 0 1 1
check 'the tracer crashed after every case passed' "$passed
$tracer" 1 "$passed" 0 2 0
check 'the tracer crashed again' "$passed
$tracer" 1 "$passed
$tracer" 1 2 1
check 'the tracer crashed after the second run failed a case' "$passed
$tracer" 1 "$failed" 1 2 1
check 'a leak' "$passed
$leak" 23 "$passed" 0 1 23
check 'the tracer crashed after a case failed' "$failed
$tracer" 1 "$passed" 0 1 1
check 'the tracer crashed after an AddressSanitizer report' "$passed
$asan
$tracer" 1 "$passed" 0 1 1
check 'the tracer crashed after an undefined behaviour' "$passed
$ubsan
$tracer" 1 "$passed" 0 1 1
check 'the tracer crashed before any case finished' "$tracer" 1 "$passed" 0 1 1
check 'another fatal error' "$passed
==4242==AddressSanitizer has encountered a fatal error." 1 "$passed" 0 1 1

[ "$fails" -eq 0 ] && echo "lsan-rerun: every case passed"
exit "$fails"
