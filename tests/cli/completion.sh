#!/usr/bin/env bash
# The completions against what the built program itself takes: bash's
# sourced in a real bash and asked as bash asks it, fish's asked through
# fish's own "complete -C", zsh's found by compinit (each shell there is).
#   completion.sh PROGRAM COMPLETIONS_DIR
set -uo pipefail
program=$1
completions=$(cd "$2" && pwd)
source "$completions/larderwick.bash" || { echo "FAIL: the completion does not source" >&2; exit 1; }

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
check "import's options" "$(lines -h --help -t --type --replace --allow-duplicates)" "$(offered larderwick import -)"
check "duplicates' options" "$(lines -h --help)" "$(offered larderwick duplicates -)"

# Recipe files in any letter case for show and print; any file for import.
touch "Apple Pie.des" "Apple Pie.BRE" "Apple notes.txt" "Soup.sid"
check "show's recipe files" "$(lines "Apple Pie.BRE" "Apple Pie.des")" "$(offered larderwick show App)"
check "print's recipe files" "$(lines "Soup.sid")" "$(offered larderwick print S)"
check "import's files" "$(lines "Apple Pie.BRE" "Apple Pie.des" "Apple notes.txt")" "$(offered larderwick import App)"
check "files for --output" "$(lines "Apple Pie.BRE" "Apple Pie.des" "Apple notes.txt")" "$(offered larderwick export -o App)"
check "nothing after an unknown subcommand" "" "$(offered larderwick lsit '')"

if command -v fish >/dev/null; then
  # The words fish offers after the command line given, sorted.
  fish_offered() {
    fish --no-config -c "source '$completions/larderwick.fish'; complete -C '$1'" | cut -f1 | sort
  }
  check "fish: subcommands" "$(lines $subcommands help)" "$(fish_offered 'larderwick ')"
  check "fish: dish types after -t" "$(lines $types)" "$(fish_offered 'larderwick search -t ')"
  check "fish: formats after --format" "$(lines $formats)" "$(fish_offered 'larderwick export --format ')"
  check "fish: show's recipe files" "$(lines "Apple Pie.BRE" "Apple Pie.des" "Soup.sid")" \
    "$(fish_offered 'larderwick show ')"
  check "fish: help's subcommands" "$(lines $subcommands)" "$(fish_offered 'larderwick help ')"
else
  echo "skip: fish is not installed"
fi

if command -v zsh >/dev/null; then
  check "zsh: the completion parses" "" "$(zsh -n "$completions/_larderwick" 2>&1)"
  check "zsh: compinit binds it to larderwick" "_larderwick" \
    "$(zsh -f -c "fpath=('$completions' \$fpath); autoload -U compinit; compinit -u -D; print -r -- \$_comps[larderwick]")"
else
  echo "skip: zsh is not installed"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"
