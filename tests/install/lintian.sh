#!/usr/bin/env bash
# Debian's package checker on what scripts/build-deb built (the .changes: the
# package, its -dbgsym and the buildinfo): no error and no warning. Infos and
# pedantic notes are printed for the record; an overridden tag is neither
# (debian/larderwick.lintian-overrides says why each is). lintian.sh BUILD
source "$(dirname "$0")/common.sh"
changes=$(package_file "$1" larderwick changes)
[ -f "$changes" ] || { echo "FAIL: no $changes" >&2; exit 1; }
if out=$(lintian --fail-on error,warning --display-info --pedantic "$changes" 2>&1); then
  pass "lintian --fail-on error,warning $(basename "$changes")"
else
  fail "lintian --fail-on error,warning $(basename "$changes")"
fi
echo "$out"
if grep -Eq '^[EW]:' <<<"$out"; then
  fail "lintian reported errors or warnings"
fi
finish
