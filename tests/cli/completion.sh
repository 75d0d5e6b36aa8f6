#!/usr/bin/env bash
# The bash completion, sourced in a real bash and asked as bash asks it,
# against what the built program itself takes: completion.sh PROGRAM SCRIPT
set -uo pipefail
program=$1
source "$2" || { echo "FAIL: the completion does not source" >&2; exit 1; }

failures=0
check() { # what expected actual
  if [ "$2" = "$3" ]; then
    echo "ok: $1"
  else
    echo "FAIL: $1: expected '$2', got '$3'" >&2
    failures=$((failures + 1))
  fi
}

# The words bash offers after the command line given, sorted, one a line.
offered() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _larderwick
  printf '%s\n' "${COMPREPLY[@]}" | sort
}
lines() { printf '%s\n' "$@" | sort; }

check "it is bound to larderwick" "complete -F _larderwick larderwick" "$(complete -p larderwick)"

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1

# What the program says it takes: its subcommands, dish types and formats.
subcommands=$("$program" --help | sed -n '/^Subcommands/,$s/^  \([a-z]*\) .*/\1/p')
types=$("$program" list --type none 2>&1 | grep -o '([a-z]*)' | tr -d '()')
formats=$("$program" export --format none 2>&1 | sed -n 's/.*give \(.*\)$/\1/p' | sed 's/, / /g; s/ or / /' | tr ' ' '\n')
[ -n "$subcommands" ] && [ -n "$types" ] && [ -n "$formats" ] || { echo "FAIL: the program's help was not read" >&2; exit 1; }

check "subcommands and options" "$(lines $subcommands help -h --help --version)" "$(offered larderwick '')"
check "a subcommand begun" "$(lines export)" "$(offered larderwick ex)"
check "help's subcommands" "$(lines $subcommands)" "$(offered larderwick help '')"
check "dish types after -t" "$(lines $types)" "$(offered larderwick list -t '')"
check "dish types after --type" "$(lines $types)" "$(offered larderwick export --format json --type '')"
check "formats after -f" "$(lines $formats)" "$(offered larderwick export -f '')"
check "export's options" "$(lines --force --format)" "$(offered larderwick export --f)"
check "list's options" "$(lines -h --help -t --type)" "$(offered larderwick list -)"

# Recipe files in any letter case for show and print; any file for import.
touch "Apple Pie.des" "Apple Pie.BRE" "Apple notes.txt" "Soup.sid"
check "show's recipe files" "$(lines "Apple Pie.BRE" "Apple Pie.des")" "$(offered larderwick show App)"
check "print's recipe files" "$(lines "Soup.sid")" "$(offered larderwick print S)"
check "import's files" "$(lines "Apple Pie.BRE" "Apple Pie.des" "Apple notes.txt")" "$(offered larderwick import App)"
check "files for --output" "$(lines "Apple Pie.BRE" "Apple Pie.des" "Apple notes.txt")" "$(offered larderwick export -o App)"
check "nothing after an unknown subcommand" "" "$(offered larderwick lsit '')"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"
