# Sourced by the tests' shell scripts: `stretched SECONDS` prints a time limit stretched by
# ZTL_TEST_TIME_FACTOR (a number, at least 1; 1 when unset or not such a number), in whole
# seconds rounded up, as the native tests stretch theirs (tests/support/TestTime.h).
stretched() {
  awk -v limit="$1" -v factor="${ZTL_TEST_TIME_FACTOR:-1}" 'BEGIN {
    if (factor !~ /^[0-9]+(\.[0-9]*)?$/ || factor + 0 < 1) factor = 1
    scaled = limit * factor
    print (scaled == int(scaled)) ? scaled : int(scaled) + 1
  }'
}
