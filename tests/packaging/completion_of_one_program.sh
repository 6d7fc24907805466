#!/usr/bin/env bash
# The bash completion of a program without subcommands (tvuflash-sim, tvuflash-gui) offers every
# option its --help shows, and files or directories after the options that take them.
# Usage: completion_of_one_program.sh COMPLETION_FILE FUNCTION PROGRAM FILE_OPTION...
set -uo pipefail
completion=$1 function=$2 program=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# shellcheck source=/dev/null
source "$completion"
name=$(basename "$program")
complete -p "$name" > /dev/null 2>&1 || fail "$completion registers no completion for $name"

complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "$function" "$name" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}"
}

got=$(complete_words "$name" --)
mapfile -t opts < <("$program" --help | sed -n 's/^ *\(-[^ ]*\).*/\1/p' | tr ',' '\n' | grep '^--')
[ ${#opts[@]} -gt 2 ] || fail "no options in '$name --help'"
for opt in "${opts[@]}"; do grep -qxF -- "$opt" <<< "$got" || fail "$name --<TAB>: '$opt' is not offered"; done

mkdir "$work/sub"
touch "$work/a.jsonl"
for opt in "$@"; do
  got=$(complete_words "$name" "$opt" "$work/")
  grep -qxF -- "$work/sub" <<< "$got" || fail "$name $opt <TAB>: $work/sub is not offered (offered: $got)"
done

[ "$failures" -eq 0 ] || exit 1
echo "the completion of $name offers every option of --help"
