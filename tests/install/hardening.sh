#!/usr/bin/env bash
# The packaged program is built with the distribution's hardening: PIE,
# stack protector, read-only relocations and immediate binding, fortified
# libc calls: hardening.sh BUILD
source "$(dirname "$0")/common.sh"
build=$1
deb=$(package_file "$build" larderwick deb)
[ -f "$deb" ] || { echo "FAIL: no package at $deb" >&2; exit 1; }
make_scratch
dpkg-deb -x "$deb" "$scratch/root"
program=$scratch/root/usr/bin/larderwick

report=$(hardening-check --verbose "$program" 2>&1 || true)
echo "$report"
for check in "Position Independent Executable" "Stack protected" "Read-only relocations" "Immediate binding"; do
  if grep -q "^ $check: yes" <<<"$report"; then pass "$check"; else fail "$check: $(grep "^ $check:" <<<"$report")"; fi
done

# The same facts from the ELF headers themselves.
dynamic=$(readelf -d "$program")
headers=$(readelf -lW "$program")
symbols=$(readelf --dyn-syms -W "$program")
grep -Eq '\(FLAGS\).*BIND_NOW' <<<"$dynamic" && pass "BIND_NOW" || fail "no BIND_NOW: $(grep FLAGS <<<"$dynamic")"
grep -Eq '\(FLAGS_1\).*PIE' <<<"$dynamic" && pass "PIE flag" || fail "no PIE flag"
grep -q GNU_RELRO <<<"$headers" && pass "GNU_RELRO segment" || fail "no GNU_RELRO segment"
grep -q __stack_chk_fail <<<"$symbols" && pass "stack protector calls" || fail "no __stack_chk_fail"

# Fortify replaces a libc call by its checking form only where the buffer's
# size is known and the call could overrun it; a program whose every such
# call is provably safe has no *_chk call to show, which hardening-check
# reports as "only unprotected functions". Then the compile commands of this
# very build must carry the flag, with the optimisation it needs.
if grep -q "^ Fortify Source functions: yes" <<<"$report"; then
  pass "fortified libc calls"
elif grep -q "^ Fortify Source functions: no, only unprotected functions found" <<<"$report"; then
  version=$(dpkg-parsechangelog -l "$(dirname "$0")/../../debian/changelog" -S Version)
  commands=$(echo "$build/deb/larderwick-${version%-*}"/obj-*/compile_commands.json)
  if [ -f "$commands" ]; then
    total=$(grep -c '"command"' "$commands")
    fortified=$(grep '"command"' "$commands" | grep -E -- '-D_FORTIFY_SOURCE=[23] ' | grep -Ec -- ' -O[123s] ')
    [ "$total" -gt 0 ] && [ "$fortified" -eq "$total" ] &&
      pass "all $total compile commands fortify (-D_FORTIFY_SOURCE, optimised); no call needed a check" ||
      fail "$fortified of $total compile commands fortify"
  else
    fail "no compile commands at $commands to show fortify"
  fi
else
  fail "fortify: $(grep '^ Fortify' <<<"$report")"
fi
finish
