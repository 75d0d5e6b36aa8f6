#!/usr/bin/env bash
# The installed tree holds the program, its launcher, the desktop entry, the
# metainfo, the icon at every size and the manual pages, and they name each
# other rightly: check-tree.sh STAGE SIZE...
source "$(dirname "$0")/common.sh"
root=$1/usr
shift

expect_executable "$root/bin/larderwick"
expect_executable "$root/bin/larderwick-launcher"
if file -b "$root/bin/larderwick" | grep -q '^ELF'; then
  pass "larderwick is an ELF program"
else
  fail "larderwick is not an ELF program: $(file -b "$root/bin/larderwick")"
fi

desktop=$root/share/applications/$app_id.desktop
metainfo=$root/share/metainfo/$app_id.metainfo.xml
expect_regular "$desktop"
expect_regular "$metainfo"
expect_icons "$root/share" "$@"
expect_regular "$root/share/man/man1/larderwick.1"
expect_regular "$root/share/man/man1/larderwick-launcher.1"
expect_regular "$root/share/bash-completion/completions/larderwick"
expect_regular "$root/share/zsh/vendor-completions/_larderwick"
expect_regular "$root/share/fish/vendor_completions.d/larderwick.fish"

key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Name)" = "Larderwick Recipe File" ] && pass "desktop Name" || fail "desktop Name is '$(key Name)'"
[ "$(key Icon)" = "$app_id" ] && pass "desktop Icon is the component id" || fail "desktop Icon is '$(key Icon)'"
exec_cmd=$(key Exec)
exec_cmd=${exec_cmd%% *}
if [ -n "$exec_cmd" ] && [ -x "$root/bin/$exec_cmd" ]; then
  pass "desktop Exec $exec_cmd is installed in bin"
else
  fail "desktop Exec '$exec_cmd' is not an installed program"
fi
# On X11 the program's windows carry the class "larderwick" (Qt takes it from
# the program's name), which is not the entry's id; this key ties them.
[ "$(key StartupWMClass)" = larderwick ] && pass "desktop StartupWMClass" || fail "desktop StartupWMClass is '$(key StartupWMClass)'"
[ "$exec_cmd" = larderwick-launcher ] && pass "the desktop entry starts the launcher" || fail "the desktop entry starts '$exec_cmd', not the launcher"

launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
if [ -n "$launchable" ] && [ -f "$root/share/applications/$launchable" ]; then
  pass "metainfo launchable $launchable is installed"
else
  fail "metainfo launchable '$launchable' is not an installed desktop entry"
fi
# The id names the metainfo, the desktop entry and the icon, and is the name
# the program gives itself (QGuiApplication::desktopFileName), so a desktop
# matches the running program's windows to the entry.
component=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
[ "$component" = "$app_id" ] && pass "metainfo id $component" || fail "metainfo id is '$component'"
[ "$launchable" = "$app_id.desktop" ] && pass "the launchable is the id's desktop entry" || fail "launchable '$launchable' is not $app_id.desktop"
for field in metadata_license project_license; do
  value=$(sed -n "s:.*<$field>\(.*\)</$field>.*:\1:p" "$metainfo")
  [ "$value" = MIT ] && pass "$field MIT" || fail "$field is '$value'"
done
for binary in $(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$metainfo"); do
  expect_executable "$root/bin/$binary"
done
finish
