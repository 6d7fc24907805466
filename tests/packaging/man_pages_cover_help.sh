#!/usr/bin/env bash
# The manual pages stay true to the programs: every option and subcommand the built programs'
# --help shows appears in the page, and the pages render without a warning.
# Usage: man_pages_cover_help.sh MAN_DIR TVUFLASH [TVUFLASH_GUI] TVUFLASH_SIM
set -uo pipefail
man_dir=$1 tvuflash=$2
shift 2
gui="" sim=""
if [ $# -eq 2 ]; then gui=$1 sim=$2; else sim=$1; fi
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The page as plain text: roff's \- is a hyphen, font changes are dropped.
page_text() { sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\(en/-/g' "$1"; }

# The options of a --help text: the first field of each line that starts with a dash
# ("-h,--help", "--port TEXT", "--data-dir DIR  directory of ..."), split at commas.
help_options() {
  sed -n 's/^ *\(-[^ ]*\).*/\1/p' | tr ',' '\n' | sed 's/=.*//' | grep -E '^--?[A-Za-z0-9]' | sort -u
}

# check_options PAGE WHAT OPTION...: every option is in the page, standing alone (so that
# --version is not found inside --version-text).
check_options() {
  local page=$1 what=$2 text opt
  shift 2
  text=$(page_text "$man_dir/$page")
  for opt in "$@"; do
    if ! grep -qE -- "(^|[^A-Za-z0-9-])${opt}([^A-Za-z0-9-]|$)" <<< "$text"; then
      fail "$page: option $opt, shown by '$what --help', is not in the manual page"
    fi
  done
}

# tvuflash: the main options, each subcommand and its options.
main_help=$("$tvuflash" --help) || fail "tvuflash --help failed"
mapfile -t opts < <(help_options <<< "$main_help")
check_options tvuflash.1 tvuflash "${opts[@]}"
mapfile -t subs < <(sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p' <<< "$main_help")
[ ${#subs[@]} -gt 0 ] || fail "no subcommands found in 'tvuflash --help'"
text=$(page_text "$man_dir/tvuflash.1")
for sub in "${subs[@]}"; do
  grep -qE "^\.(B|BI) ${sub}( |$)" "$man_dir/tvuflash.1" \
    || fail "tvuflash.1: subcommand '$sub', shown by 'tvuflash --help', has no entry under COMMANDS"
  sub_help=$("$tvuflash" "$sub" --help) || fail "tvuflash $sub --help failed"
  mapfile -t opts < <(help_options <<< "$sub_help")
  check_options tvuflash.1 "tvuflash $sub" "${opts[@]}"
done

if [ -n "$gui" ]; then
  mapfile -t opts < <("$gui" --help | help_options)
  [ ${#opts[@]} -gt 0 ] || fail "no options found in 'tvuflash-gui --help'"
  check_options tvuflash-gui.1 tvuflash-gui "${opts[@]}"
fi
mapfile -t opts < <("$sim" --help | help_options)
[ ${#opts[@]} -gt 0 ] || fail "no options found in 'tvuflash-sim --help'"
check_options tvuflash-sim.1 tvuflash-sim "${opts[@]}"

# The pages render without a warning: groff with every warning on (-ww), and man -l.
pages=(tvuflash.1 tvuflash-sim.1)
[ -z "$gui" ] || pages+=(tvuflash-gui.1)
for page in "${pages[@]}"; do
  warnings=$(groff -ww -man -z "$man_dir/$page" 2>&1)
  [ -z "$warnings" ] || fail "$page: groff -ww: $warnings"
  warnings=$(MANWIDTH=80 man --warnings -l "$man_dir/$page" 2>&1 > /dev/null)
  [ -z "$warnings" ] || fail "$page: man -l: $warnings"
done

[ "$failures" -eq 0 ] || { echo "$failures problem(s) in the manual pages" >&2; exit 1; }
echo "manual pages cover every option of --help and render cleanly"
