#!/usr/bin/env bash
# The bash completion of tvuflash offers what the built program takes: its subcommands and every
# option each subcommand's --help shows, COM1..COM9 for --port, the line speeds for --baud, and
# input files by extension.
# Usage: completion_follows_help.sh COMPLETION_FILE TVUFLASH
set -uo pipefail
completion=$1 tvuflash=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# shellcheck source=/dev/null
source "$completion"

# complete_words WORD...: what the completion offers for the last word of the command line.
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _tvuflash tvuflash "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}"
}

offers() {  # offers WHAT WANTED OFFERED...
  local what=$1 wanted=$2
  shift 2
  grep -qxF -- "$wanted" <<< "$(printf '%s\n' "$@")" || fail "$what: '$wanted' is not offered (offered: $*)"
}

main_help=$("$tvuflash" --help)
mapfile -t subs < <(sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p' <<< "$main_help")
[ ${#subs[@]} -gt 0 ] || fail "no subcommands in 'tvuflash --help'"
mapfile -t got < <(complete_words tvuflash "")
for sub in "${subs[@]}"; do offers "tvuflash <TAB>" "$sub" "${got[@]}"; done

for sub in "${subs[@]}"; do
  mapfile -t got < <(complete_words tvuflash "$sub" --)
  mapfile -t opts < <("$tvuflash" "$sub" --help | sed -n 's/^ *\(-[^ ]*\).*/\1/p' | tr ',' '\n' | grep '^--')
  for opt in "${opts[@]}"; do offers "tvuflash $sub --<TAB>" "$opt" "${got[@]}"; done
done

mapfile -t got < <(complete_words tvuflash upload --port "")
for n in 1 2 3 4 5 6 7 8 9; do offers "--port <TAB>" "COM$n" "${got[@]}"; done
mapfile -t got < <(complete_words tvuflash factory --port CO)
[ ${#got[@]} -eq 9 ] || fail "--port CO<TAB>: ${#got[@]} entries, expected COM1..COM9"
mapfile -t got < <(complete_words tvuflash upload --baud "")
offers "--baud <TAB>" 38400 "${got[@]}"
offers "--baud <TAB>" 57600 "${got[@]}"

# Input files by extension, in either case; directories to go on into; nothing else.
mkdir "$work/sub"
touch "$work/a.h86" "$work/b.MCS" "$work/c.bin" "$work/d.tvu" "$work/notes.txt" "$work/x.TVU"
mapfile -t got < <(complete_words tvuflash upload "$work/")
for f in a.h86 b.MCS c.bin d.tvu x.TVU sub; do offers "upload <TAB>" "$work/$f" "${got[@]}"; done
if grep -q 'notes.txt' <<< "$(printf '%s\n' "${got[@]}")"; then fail "upload <TAB> offers notes.txt"; fi
mapfile -t got < <(complete_words tvuflash info "$work/")
offers "info <TAB>" "$work/d.tvu" "${got[@]}"
if grep -q 'a.h86' <<< "$(printf '%s\n' "${got[@]}")"; then fail "info <TAB> offers a HEX file"; fi

[ "$failures" -eq 0 ] || exit 1
echo "the completion offers every subcommand and option of --help"
