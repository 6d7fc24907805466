#!/usr/bin/env bash
# tvuflash station --profile: the demo line's profile flashes 4 virtual units, from the
# repository's layout and from beside its image (the build tree, an installed copy); options on
# the command line override the profile's keys; a profile that is wrong is refused with its file,
# line and reason, status 2, before the record file, the port folders or any port are touched.
# Usage: station_profile.sh TVUFLASH REPO_PROFILE DEMO_FIRMWARE BUILT_PROFILE
set -uo pipefail
tvuflash=$1 repo_profile=$2 firmware=$3 built_profile=$4
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
trap 'check_records_and_remove "$work"' EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1
fast=(--sim-no-pacing --tick-ms 1)

# count_results FILE RESULT: how many records of FILE have that result.
count_results() { grep -c "\"result\":\"$2\"" "$1"; }

# The repository's layout: samples/station-demo.json names the image a default build makes.
mkdir -p "$work/repo/samples" "$work/repo/build/samples"
cp "$repo_profile" "$work/repo/samples/"
cp "$firmware" "$work/repo/build/samples/demo-firmware.h86"
( cd "$work/repo" && "$tvuflash" station --profile samples/station-demo.json --record a.jsonl "${fast[@]}" \
    --data-dir d ) > "$work/repo.out" 2>&1 || show_fail "$work/repo.out" "the demo profile did not succeed"
[ "$(count_results "$work/repo/a.jsonl" success)" = 4 ] || show_fail "$work/repo/a.jsonl" "not 4 successful records"
for n in 1 2 3 4; do
  grep -q "\"port\":\"sim$n\"" "$work/repo/a.jsonl" || show_fail "$work/repo/a.jsonl" "no record of sim$n"
done
grep -q "^Station: Demo line$" "$work/repo.out" || show_fail "$work/repo.out" "the line's name is not shown"

# Beside its image, from another directory: the image is taken from the profile's folder, not
# from where the station was started. The command line's --count 2 wins over the profile's 1.
mkdir -p "$work/installed"
cp "$built_profile" "$firmware" "$work/installed/"
( cd "$work" && "$tvuflash" station --profile installed/station-demo.json --count 2 --record b.jsonl "${fast[@]}" \
    --data-dir d2 ) > "$work/installed.out" 2>&1 || show_fail "$work/installed.out" "the installed profile failed"
[ "$(count_results "$work/b.jsonl" success)" = 8 ] || show_fail "$work/b.jsonl" "--count 2: not 8 successful records"
grep -Eq "^sim4 +2 +2 +0 " "$work/installed.out" || show_fail "$work/installed.out" "--count 2: not 2 units on sim4"

# The profile's image must be the one flashed: another image named on the command line is refused.
{ record 0 0 00112233445566778899AABBCCDDEEFF; record 1 0 ""; } > "$work/other.h86"
"$tvuflash" station "$work/other.h86" --profile "$work/installed/station-demo.json" "${fast[@]}" --data-dir "$work/d3" \
  > "$work/other.out" 2>&1
rc=$?
[ "$rc" = 2 ] || show_fail "$work/other.out" "another image: exit status $rc, expected 2"
grep -q "other.h86 has SHA-256 .*, not the e30ceb.* the profile names" "$work/other.out" \
  || show_fail "$work/other.out" "another image: not refused for its SHA-256"

# Profiles that are wrong, each refused with its line and reason before anything is opened: the
# record file and the data directory the profile names are never made.
mkdir -p "$work/bad"
cp "$firmware" "$work/bad/fw.h86"
sha=$(sha256sum "$firmware" | cut -d' ' -f1)
bad_case() {  # bad_case NAME LINE REASON-PATTERN PROFILE-TEXT
  local name=$1 line=$2 reason=$3 text=$4 file="$work/bad/$1.json" rc
  printf '%s\n' "$text" > "$file"
  rm -rf "$work/bad/r.jsonl" "$work/bad/d"
  "$tvuflash" station --profile "$file" > "$work/bad/$name.out" 2>&1
  rc=$?
  [ "$rc" = 2 ] || show_fail "$work/bad/$name.out" "$name: exit status $rc, expected 2"
  grep -Eq "^error: $file:$line: $reason" "$work/bad/$name.out" \
    || show_fail "$work/bad/$name.out" "$name: not refused at line $line for: $reason"
  [ ! -e "$work/bad/r.jsonl" ] && [ ! -e "$work/bad/d" ] || fail "$name: something was made before the refusal"
  grep -q "Virtual unit" "$work/bad/$name.out" && fail "$name: a virtual unit was started"
  return 0
}
head='"record": "r.jsonl", "data_dir": "d", "simulate": 1,'
bad_case parse 3 "the JSON does not parse: .*" "{ $head
  \"image\": \"fw.h86\"
  \"count\": 1
}"
bad_case unknown_key 3 'unknown key "prots"' "{ $head
  \"image\": \"fw.h86\",
  \"prots\": [\"COM3\"]
}"
bad_case unknown_serial_key 4 'unknown key "ask_serial" in "serials"' "{ $head
  \"image\": \"fw.h86\",
  \"serials\": {
    \"ask_serial\": true
  }
}"
bad_case missing_image 2 "the image $work/bad/none.h86 is not there" "{ $head
  \"image\": \"none.h86\"
}"
bad_case wrong_sha256 3 "the image $work/bad/fw.h86 has SHA-256 $sha, not the 0{64} the profile names" "{ $head
  \"image\": \"fw.h86\",
  \"image_sha256\": \"$(printf '0%.0s' $(seq 64))\"
}"
bad_case empty_ports 3 '"ports" must be a list of ports' "{ \"record\": \"r.jsonl\", \"data_dir\": \"d\",
  \"image\": \"fw.h86\",
  \"ports\": []
}"
bad_case port_twice 3 '"ports" names COM3 twice' "{ \"record\": \"r.jsonl\", \"data_dir\": \"d\",
  \"image\": \"fw.h86\",
  \"ports\": [\"COM3\", \"COM4\", \"COM3\"]
}"
bad_case ports_and_simulate 1 'give "ports" or "simulate", not both' "{ $head
  \"image\": \"fw.h86\",
  \"ports\": [\"COM3\"]
}"
bad_case count_as_text 3 '"count" must be a whole number from 0 to 1000000000' "{ $head
  \"image\": \"fw.h86\",
  \"count\": \"2\"
}"
bad_case baud 3 '"baud" must be 38400 or 57600' "{ $head
  \"image\": \"fw.h86\",
  \"baud\": 9600
}"
bad_case key_twice 3 'the key "image" is given twice' "{ $head
  \"image\": \"fw.h86\",
  \"image\": \"other.h86\"
}"
bad_case not_an_object 1 'a profile is one JSON object' '["fw.h86"]'
# A profile that is not there says so, as any file the program cannot read.
"$tvuflash" station --profile "$work/bad/none.json" > "$work/none.out" 2>&1
rc=$?
[ "$rc" = 2 ] && grep -q "none.json" "$work/none.out" || show_fail "$work/none.out" "a missing profile: status $rc"
exit 0
