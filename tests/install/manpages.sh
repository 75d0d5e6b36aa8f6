#!/usr/bin/env bash
# The manual pages format without a single warning from man and groff, and
# say what a user needs: the options, the recipe files, the settings, the
# environment, the exit status. manpages.sh MAN1DIR (pages as .1 or .1.gz)
source "$(dirname "$0")/common.sh"
dir=$1

page_file() {
  if [ -f "$dir/$1.1" ]; then echo "$dir/$1.1"; else echo "$dir/$1.1.gz"; fi
}

# The page as plain text on one line, words unhyphenated, so a phrase is
# found wherever the line breaks fell.
rendered() {
  MANROFFOPT=-rHY=0 MANWIDTH=80 LC_ALL=C.UTF-8 man -E UTF-8 -l "$1" 2>/dev/null | col -bx | tr -s '[:space:]' ' '
}

# check PAGE PHRASE...: the page formats cleanly and holds every phrase.
check() {
  local page
  page=$(page_file "$1")
  shift
  expect_regular "$page"
  [ -f "$page" ] || return 0
  local warnings
  if warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) && [ -z "$warnings" ]; then
    pass "man --warnings -l $page prints nothing"
  else
    fail "man --warnings -l $page: $warnings"
  fi
  local text phrase
  text=$(rendered "$page")
  for phrase in "$@"; do
    if grep -qF -- "$phrase" <<<"$text"; then
      pass "$(basename "$page") says \"$phrase\""
    else
      fail "$(basename "$page") does not say \"$phrase\""
    fi
  done
}

sections=(NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES "EXIT STATUS" "SEE ALSO")
check larderwick "${sections[@]}" \
  "--help" "--version" '"larderwick 1.0.0"' \
  "Windows-1252" "(CR LF)" "bare line feed (LF)" \
  "Appetizer app" "Breads bre" "Dessert des" "Drinks dri" \
  "Entrees ent" "Ethnic eth" "Side Dish sid" "Vegetable veg" \
  "OwnerName" "~/.config/larderwick/larderwick.ini" "\$XDG_CONFIG_HOME/larderwick/larderwick.ini" \
  "PRINTER" "CUPS_SERVER" \
  "0 The program was ended" "1 No display can be reached." "2 An unknown option was given." \
  "larderwick-launcher(1)" \
  SUBCOMMANDS "larderwick list [--type type]" "larderwick show name" "larderwick import [--type type] [--replace] [--allow-duplicates] file" \
  "larderwick duplicates" "--allow-duplicates" "a link loop is read once" \
  "export --format json|mealmaster|markdown" "never replaced unless --force" "--replace"
check larderwick-launcher "${sections[@]}" \
  "LARDERWICK_RECIPES" "~/Recipes" "--help" "--version" \
  "Windows-1252" "CR LF" "bare LF" "Side Dish (sid)" \
  "OwnerName" "PRINTER" "CUPS_SERVER" \
  "1 No display can be reached." "2 An unknown option was given." \
  "larderwick(1)"
finish
