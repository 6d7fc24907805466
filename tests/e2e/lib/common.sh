# Shared by the end-to-end scripts: how a script fails, and the Intel HEX records they build
# their inputs from. Sourced, not run.

fail() { echo "FAIL: $*" >&2; exit 1; }
# show_fail FILE MESSAGE...: the program's output first, then the failure.
show_fail() { cat "$1" >&2; fail "${@:2}"; }

record() {  # record TYPE ADDRESS DATA-HEX: one Intel HEX record
  local type=$1 addr=$2 data=$3 n sum=0 i
  n=$(( ${#data} / 2 ))
  sum=$(( n + (addr >> 8) + (addr & 255) + type ))
  for ((i = 0; i < ${#data}; i += 2)); do sum=$(( sum + 16#${data:i:2} )); done
  printf ':%02X%04X%02X%s%02X\r\n' "$n" "$addr" "$type" "$data" $(( (256 - (sum & 255)) & 255 ))
}

# check_records_and_remove DIR: every unit record the test left in DIR (record files, --json
# output) must hold to docs/record.schema.json; then DIR is removed. The scripts' cleanup calls
# it on exit, so a record that breaks the schema fails the test.
check_records_and_remove() {
  local lib status=0
  lib=$(dirname "${BASH_SOURCE[0]}")
  python3 "$lib/check_records.py" "$lib/../../../docs/record.schema.json" "$1" || status=$?
  rm -rf "$1"
  [ "$status" -eq 0 ] && return 0
  echo "FAIL: the record above does not hold to docs/record.schema.json" >&2
  exit 1
}
