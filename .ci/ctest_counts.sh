# Sourced by test.sh and .ci/run: adds the counts of ctest's summary line in
# a log ("N% tests passed, F tests failed out of T") to $passed and $failed.
# A log without that line (ctest found no tests, or did not run) counts as
# one failure.
count_ctest() { # log
  local line f t
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1)
  if [ -z "$line" ]; then
    failed=$((failed + 1))
    return
  fi
  f=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
  t=$(echo "$line" | sed -E 's/.* failed out of ([0-9]+).*/\1/')
  passed=$((passed + t - f))
  failed=$((failed + f))
}
