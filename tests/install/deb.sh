#!/usr/bin/env bash
# Builds the Debian package from the built tree with cpack, checks its control
# data and contents, then installs it into a scratch root with dpkg, checks
# what landed, and removes it again: deb.sh BUILD SIZE...
source "$(dirname "$0")/common.sh"
build=$1
shift
make_scratch
out=$scratch/cpack

# Its own output folder, so a developer's `make package` is not disturbed.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; echo "FAIL: cpack failed" >&2; exit 1; }
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: expected one .deb in $out, found: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
pass "cpack built $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = larderwick ] && pass "Package: larderwick" || fail "Package is '$(field Package)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] && pass "Architecture" || fail "Architecture is '$(field Architecture)'"
[[ "$(field Version)" =~ ^[0-9]+\.[0-9]+\.[0-9]+ ]] && pass "Version $(field Version)" || fail "Version is '$(field Version)'"
[ -n "$(field Maintainer)" ] && pass "Maintainer" || fail "no Maintainer"
[ -n "$(field Section)" ] && pass "Section $(field Section)" || fail "no Section"
[ -n "$(field Description)" ] && pass "Description" || fail "no Description"
depends=$(field Depends)
for needed in libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins fonts-liberation2; do
  if echo ",$depends," | grep -Eq "[, ]$needed( |,)"; then
    pass "depends on $needed"
  else
    fail "does not depend on $needed: $depends"
  fi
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
          /usr/share/applications/larderwick.desktop
          /usr/share/metainfo/larderwick.metainfo.xml)
for size in "$@"; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/larderwick.png")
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
expect_regular "$root/usr/share/applications/larderwick.desktop"
expect_regular "$root/usr/share/metainfo/larderwick.metainfo.xml"
expect_icons "$root/usr/share" "$@"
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
HOME=$home XDG_CONFIG_HOME=$home/.config QT_QPA_PLATFORM=offscreen \
  "$root/usr/bin/larderwick-launcher" >"$scratch/launch.log" 2>&1 &
launched=$!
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
kill "$launched" 2>/dev/null || true
wait "$launched" 2>/dev/null || true

if dpkg --root="$root" -r larderwick >"$scratch/dpkg-r.log" 2>&1; then
  pass "dpkg removes it"
else
  fail "dpkg -r failed: $(cat "$scratch/dpkg-r.log")"
fi
left=$(find "$root" -path "$root/var/lib/dpkg" -prune -o -type f -print)
[ -z "$left" ] && pass "removal leaves no file behind" || fail "removal left: $left"
finish
