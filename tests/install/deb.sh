#!/usr/bin/env bash
# The Debian package that scripts/build-deb built from debian/: its control
# data and contents, then installed into a scratch root with dpkg, what
# landed, the installed launcher starting the installed program, and removal
# leaving nothing behind: deb.sh BUILD SIZE...
source "$(dirname "$0")/common.sh"
build=$1
shift
make_scratch
deb=$(package_file "$build" larderwick deb)
[ -f "$deb" ] || { echo "FAIL: no package at $deb" >&2; exit 1; }
pass "found $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = larderwick ] && pass "Package: larderwick" || fail "Package is '$(field Package)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] && pass "Architecture" || fail "Architecture is '$(field Architecture)'"
[[ "$(field Version)" =~ ^[0-9]+\.[0-9]+\.[0-9]+ ]] && pass "Version $(field Version)" || fail "Version is '$(field Version)'"
[ -n "$(field Maintainer)" ] && pass "Maintainer" || fail "no Maintainer"
[ -n "$(field Section)" ] && pass "Section $(field Section)" || fail "no Section"
[ -n "$(field Description)" ] && pass "Description" || fail "no Description"
depends=$(field Depends)
has_dependency() { echo ",$depends," | grep -Eq "[, ]$1( |,)"; }
# libcups2 is opened at run time to hand pages to CUPS, so it is named too;
# libgumbo1 reads the web pages an import or a drop brings.
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libcups2 libgumbo1 \
              qt6-qpa-plugins fonts-liberation2; do
  has_dependency "$needed" && pass "depends on $needed" || fail "does not depend on $needed: $depends"
done
# Only the icon renderer at build time uses Qt SVG, and the program calls no
# OpenGL that Qt's CMake targets link.
for unneeded in libqt6svg6 libglx0 libopengl0; do
  has_dependency "$unneeded" && fail "depends on $unneeded: $depends" || pass "does not depend on $unneeded"
done
# Every dependency names a package that is installed here, where the program
# was built and runs, so none is misspelt or missing from Debian.
IFS=',' read -r -a deps <<<"$depends"
for dep in "${deps[@]}"; do
  name=$(echo "$dep" | sed 's/(.*//; s/ //g')
  if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed'; then
    pass "dependency $name is a real, installed package"
  else
    fail "dependency $name is not installed on this machine"
  fi
done
dpkg-deb -I "$deb" >/dev/null && pass "dpkg-deb -I reads it" || fail "dpkg-deb -I cannot read it"

# Contents: exactly the installed tree, under /usr.
listing=$(dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's:^\./:/:')
expected=(/usr/bin/larderwick /usr/bin/larderwick-launcher
          /usr/share/applications/$app_id.desktop
          /usr/share/metainfo/$app_id.metainfo.xml
          /usr/share/icons/hicolor/scalable/apps/$app_id.svg
          /usr/share/man/man1/larderwick.1.gz /usr/share/man/man1/larderwick-launcher.1.gz
          /usr/share/bash-completion/completions/larderwick /usr/share/zsh/vendor-completions/_larderwick
          /usr/share/fish/vendor_completions.d/larderwick.fish
          /usr/share/doc/larderwick/copyright /usr/share/doc/larderwick/changelog.Debian.gz
          /usr/share/lintian/overrides/larderwick)
for size in "$@"; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for path in "${expected[@]}"; do
  echo "$listing" | grep -qx "$path" && pass "package holds $path" || fail "package lacks $path"
done
files=$(dpkg-deb -c "$deb" | grep -c '^-' || true)
[ "$files" -eq ${#expected[@]} ] && pass "package holds ${#expected[@]} files" ||
  fail "package holds $files files, expected ${#expected[@]}: $(dpkg-deb -c "$deb" | grep '^-' | awk '{print $NF}' | tr '\n' ' ')"
if dpkg-deb -c "$deb" | awk '{print $NF}' | grep -v '^\./usr/' | grep -vqx '\./'; then
  fail "package puts files outside /usr"
else
  pass "everything under /usr"
fi

# Install into an empty scratch root: a dpkg database of its own, no
# dependencies there (they are checked above against this machine).
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
if dpkg --root="$root" --force-depends -i "$deb" >"$scratch/dpkg-i.log" 2>&1; then
  pass "dpkg installs it into a scratch root"
else
  fail "dpkg -i failed: $(cat "$scratch/dpkg-i.log")"
fi
[ "$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' larderwick)" = "install ok installed" ] &&
  pass "dpkg records it as installed" || fail "dpkg does not record it as installed"
expect_executable "$root/usr/bin/larderwick"
expect_executable "$root/usr/bin/larderwick-launcher"
expect_regular "$root/usr/share/applications/$app_id.desktop"
expect_regular "$root/usr/share/metainfo/$app_id.metainfo.xml"
expect_icons "$root/usr/share" "$@"
# The licence in the machine-readable copyright format, and the changelog.
doc=$root/usr/share/doc/larderwick
if head -n1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' &&
   grep -qx 'Copyright: 2026 The Larderwick developers' "$doc/copyright" &&
   grep -qx 'License: Expat' "$doc/copyright"; then
  pass "copyright: DEP-5, the MIT (Expat) licence"
else
  fail "copyright is not the DEP-5 MIT licence: $(head -n8 "$doc/copyright")"
fi
first_entry=$(zcat "$doc/changelog.Debian.gz" | sed -n 1p)
[[ "$first_entry" == "larderwick ($(field Version))"* ]] &&
  pass "changelog.Debian.gz starts at $(field Version)" || fail "changelog.Debian.gz starts: $first_entry"
# The manual pages as the package compressed them.
"$(dirname "$0")/manpages.sh" "$root/usr/share/man/man1" >"$scratch/man.log" 2>&1 &&
  pass "the installed manual pages format cleanly" || fail "installed manual pages: $(grep FAIL "$scratch/man.log")"
# Stripped, with its debug symbols in the -dbgsym package.
kind=$(file -b "$root/usr/bin/larderwick")
[[ "$kind" == *", stripped"* ]] && pass "the program is stripped" || fail "the program is not stripped: $kind"
build_id=$(sed -n 's/.*BuildID\[sha1\]=\([0-9a-f]*\).*/\1/p' <<<"$kind")
dbgsym=$(package_file "$build" larderwick-dbgsym deb)
debug_files=$( [ -f "$dbgsym" ] && dpkg-deb -c "$dbgsym" | awk '{print $NF}' || true)
if [ -n "$build_id" ] && grep -qx "\./usr/lib/debug/\.build-id/${build_id:0:2}/${build_id:2}\.debug" <<<"$debug_files"; then
  pass "larderwick-dbgsym holds the program's debug symbols"
else
  fail "no debug symbols for build id '$build_id' in $dbgsym"
fi
# The installed program finds every library it links on this machine.
if missing=$(ldd "$root/usr/bin/larderwick" | grep 'not found'); then
  fail "the installed program lacks libraries: $missing"
else
  pass "the installed program finds all its libraries"
fi

# It launches: the installed launcher makes the recipe folder and starts the
# installed program there, which writes its settings file on its first start.
home=$scratch/home
mkdir -p "$home"
# The launcher execs the program, so its PID is the program's; the kernel
# kills it should this script die where no trap runs.
HOME=$home XDG_CONFIG_HOME=$home/.config QT_QPA_PLATFORM=offscreen \
  setpriv --pdeathsig KILL "$root/usr/bin/larderwick-launcher" >"$scratch/launch.log" 2>&1 &
launched=$!
started+=("$launched")
for _ in $(seq 1 100); do
  [ -f "$home/.config/larderwick/larderwick.ini" ] && break
  kill -0 "$launched" 2>/dev/null || break
  sleep 0.1
done
if [ -d "$home/Recipes" ] && [ -f "$home/.config/larderwick/larderwick.ini" ] && kill -0 "$launched" 2>/dev/null; then
  pass "the installed launcher starts the program in ~/Recipes"
else
  fail "the installed program did not start: $(cat "$scratch/launch.log")"
fi
end_process "$launched"

if dpkg --root="$root" -r larderwick >"$scratch/dpkg-r.log" 2>&1; then
  pass "dpkg removes it"
else
  fail "dpkg -r failed: $(cat "$scratch/dpkg-r.log")"
fi
left=$(find "$root" -path "$root/var/lib/dpkg" -prune -o -type f -print)
[ -z "$left" ] && pass "removal leaves no file behind" || fail "removal left: $left"
finish
