#!/usr/bin/env bash
# Released images only: with --require-signature, an input signed by the line's minisign key is
# flashed and its key id and trusted comment recorded; the same input with one byte changed, a
# signature by another key, a cut .minisig and no .minisig are each refused before the port
# opens (status 2, a "refused" record with the reason), for upload and for the station. The keys
# are made here with minisign itself; info shows the signature's state.
# Usage: signed_images.sh TVUFLASH
set -uo pipefail
tvuflash=$1
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
trap 'check_records_and_remove "$work"' EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1
command -v minisign > /dev/null || fail "minisign is not installed (scripts/install-deps.sh)"

minisign -G -W -p "$work/line.pub" -s "$work/line.key" > /dev/null 2>&1 || fail "minisign -G failed"
minisign -G -W -p "$work/other.pub" -s "$work/other.key" > /dev/null 2>&1 || fail "minisign -G failed"
key_id=$(sed -n '1s/^untrusted comment: minisign public key //p' "$work/line.pub")
other_id=$(sed -n '1s/^untrusted comment: minisign public key //p' "$work/other.pub")
[ -n "$key_id" ] && [ -n "$other_id" ] || fail "no key ids in the public keys"
{ for ((a = 0; a < 5 * 128; a += 16)); do record 0 "$a" 00112233445566778899AABBCCDDEEFF; done
  record 1 0 ""; } > "$work/fw.h86"
sign() { minisign -S -s "$2" -m "$1" -t "release 4.2 for line 3" > /dev/null 2>&1 || fail "minisign -S $1 failed"; }
sign "$work/fw.h86" "$work/line.key"
# One byte changed after signing.
cp "$work/fw.h86" "$work/changed.h86"; cp "$work/fw.h86.minisig" "$work/changed.h86.minisig"
printf '7' | dd of="$work/changed.h86" bs=1 seek=20 conv=notrunc 2> /dev/null
cp "$work/fw.h86" "$work/other.h86"; sign "$work/other.h86" "$work/other.key"
cp "$work/fw.h86" "$work/cut.h86"; head -c 120 "$work/fw.h86.minisig" > "$work/cut.h86.minisig"
cp "$work/fw.h86" "$work/unsigned.h86"

up=("$tvuflash" upload --simulate --sim-no-pacing --data-dir "$work/data" --require-signature "$work/line.pub")

# accepted NAME COMMAND...: flashed, the record says the signature was checked, by whom and what it says.
accepted() {
  local name=$1; shift
  "$@" --json > "$work/$name.json" 2> "$work/$name.err" || show_fail "$work/$name.err" "$name: not flashed"
  jq -e --arg id "$key_id" '.result == "success" and .signature_checked == true and .signature_key_id == $id
    and .signature_trusted_comment == "release 4.2 for line 3"' "$work/$name.json" > /dev/null \
    || show_fail "$work/$name.json" "$name: the record does not say the signature was checked"
}
accepted key-file "${up[@]}" "$work/fw.h86"
# The key given as its base64 line, and a signature kept elsewhere.
mkdir "$work/sigs"; cp "$work/fw.h86.minisig" "$work/sigs/fw.sig"
accepted key-line "$tvuflash" upload --simulate --sim-no-pacing --data-dir "$work/data" \
  --require-signature "$(tail -n 1 "$work/line.pub")" --signature "$work/sigs/fw.sig" "$work/fw.h86"

# refused NAME MESSAGE-PATTERN COMMAND...: status 2, refused with the reason, the port never opened.
refused() {
  local name=$1 pattern=$2; shift 2
  "$@" --json --record "$work/$name.jsonl" > "$work/$name.json" 2> "$work/$name.err"
  local rc=$?
  [ "$rc" -eq 2 ] || show_fail "$work/$name.err" "$name: exit status $rc, expected 2"
  jq -e --arg p "$pattern" '.result == "refused" and .signature_checked == false and (.message | test($p))' \
    "$work/$name.json" > /dev/null || show_fail "$work/$name.json" "$name: not refused with a message like: $pattern"
  jq -e '.result == "refused"' "$work/$name.jsonl" > /dev/null || show_fail "$work/$name.jsonl" "$name: no refused record"
  grep -Eq "^error: .*$pattern" "$work/$name.err" || show_fail "$work/$name.err" "$name: no error line like: $pattern"
  grep -q "Opening Com Port\|Port is open" "$work/$name.err" && show_fail "$work/$name.err" "$name: the port was opened"
  return 0
}
refused changed "changed.h86.minisig does not match .*changed.h86: the image is not the one that was signed" \
  "${up[@]}" "$work/changed.h86"
refused other-key "is by key $other_id, not by the required key $key_id" "${up[@]}" "$work/other.h86"
refused cut "cut.h86.minisig is damaged" "${up[@]}" "$work/cut.h86"
refused unsigned "no signature .*unsigned.h86.minisig: only images signed with key $key_id are taken" \
  "${up[@]}" "$work/unsigned.h86"
jq -e --arg id "$other_id" '.signature_key_id == $id' "$work/other-key.json" > /dev/null \
  || show_fail "$work/other-key.json" "the refused record does not name the key that signed"
refused no-key "neither a file nor a minisign public key" "$tvuflash" upload --simulate --sim-no-pacing \
  --data-dir "$work/data" --require-signature "$work/no-such.pub" "$work/fw.h86"

# Without the rule nothing is checked, and the record says so.
"$tvuflash" upload --simulate --sim-no-pacing --data-dir "$work/data" "$work/unsigned.h86" --json \
  > "$work/free.json" 2> "$work/free.err" || show_fail "$work/free.err" "an upload without the rule failed"
jq -e '.signature_checked == false and .signature_key_id == null' "$work/free.json" > /dev/null \
  || show_fail "$work/free.json" "an unchecked upload's record claims a signature"
"$tvuflash" upload --simulate "$work/fw.h86" --signature "$work/fw.h86.minisig" > /dev/null 2> "$work/lone.err"
[ $? -eq 2 ] || show_fail "$work/lone.err" "--signature without --require-signature was taken"

# The station: two units with a good signature; a changed input refused before any port opens.
st=("$tvuflash" station --simulate 2 --sim-no-pacing --tick-ms 5 --require-signature "$work/line.pub")
"${st[@]}" "$work/fw.h86" --data-dir "$work/st1" --record "$work/st1.jsonl" > "$work/st1.out" 2>&1 \
  || show_fail "$work/st1.out" "the station did not flash a signed input"
[ "$(jq -s --arg id "$key_id" '[.[] | select(.result == "success" and .signature_checked and .signature_key_id == $id)] | length' \
  "$work/st1.jsonl")" -eq 2 ] || show_fail "$work/st1.jsonl" "the station's records do not say the signature was checked"
for case in changed other cut unsigned; do
  "${st[@]}" "$work/$case.h86" --data-dir "$work/st-$case" --record "$work/st-$case.jsonl" > "$work/st-$case.out" 2>&1
  rc=$?
  [ "$rc" -eq 2 ] || show_fail "$work/st-$case.out" "station, $case: exit status $rc, expected 2"
  [ "$(jq -s '[.[] | select(.result == "refused")] | length' "$work/st-$case.jsonl")" -eq 1 ] \
    && [ "$(wc -l < "$work/st-$case.jsonl")" -eq 1 ] || show_fail "$work/st-$case.jsonl" "station, $case: not one refused record"
  grep -q "^error: .*minisig" "$work/st-$case.out" || show_fail "$work/st-$case.out" "station, $case: no reason given"
  grep -q "Virtual unit\|sim1" "$work/st-$case.out" && show_fail "$work/st-$case.out" "station, $case: a port was opened"
done

# info: the signature's state, checked when a key is given.
"$tvuflash" convert "$work/fw.h86" --data-dir "$work" -o "$work" > /dev/null 2>&1 || fail "convert failed"
sign "$work/fw.TVU" "$work/line.key"
"$tvuflash" info "$work/fw.TVU" > "$work/info.out" 2>&1 || show_fail "$work/info.out" "info failed"
grep -q "^Signature: .*fw.TVU.minisig by key $key_id, not checked" "$work/info.out" \
  || show_fail "$work/info.out" "info does not show the unchecked signature"
"$tvuflash" info "$work/fw.TVU" --require-signature "$work/line.pub" > "$work/info-good.out" 2>&1 \
  || show_fail "$work/info-good.out" "info with the key failed"
grep -q "^Signature: good, by key $key_id; trusted comment: release 4.2 for line 3" "$work/info-good.out" \
  || show_fail "$work/info-good.out" "info does not show the good signature"
"$tvuflash" info "$work/fw.TVU" --require-signature "$work/other.pub" > "$work/info-bad.out" 2>&1
[ $? -eq 2 ] || show_fail "$work/info-bad.out" "info with another key: not status 2"
grep -q "^Signature: refused: .*not by the required key $other_id" "$work/info-bad.out" \
  || show_fail "$work/info-bad.out" "info does not show the refusal"
cp "$work/fw.TVU" "$work/plain.TVU"
"$tvuflash" info "$work/plain.TVU" > "$work/info-none.out" 2>&1
grep -q "^Signature: none" "$work/info-none.out" || show_fail "$work/info-none.out" "info does not say there is no signature"
echo "PASS"
