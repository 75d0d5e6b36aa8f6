#!/usr/bin/env bash
# The upstream tarball of `make dist` and the Debian source package that
# dpkg-source -b builds from it with debian/: lintian finds no error and no
# warning. source.sh SOURCE_DIR
source "$(dirname "$0")/common.sh"
src=$1
if ! git -C "$src" rev-parse --verify -q HEAD >/dev/null; then
  echo "SKIP: $src is not a git checkout with a commit, which make dist archives"
  exit 77
fi
make_scratch
make -s -C "$src" dist BUILD="$scratch"
version=$(sed -n '/^project/s/.* VERSION \([0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")
orig=$scratch/larderwick_$version.orig.tar.gz
[ -f "$orig" ] || { fail "make dist made no $(basename "$orig")"; finish; }
tar -C "$scratch" -xf "$orig"
tree=$scratch/larderwick-$version
[ -f "$tree/CMakeLists.txt" ] && pass "the tarball unpacks into larderwick-$version/" \
  || fail "the tarball does not unpack into larderwick-$version/"
[ ! -e "$tree/debian" ] && pass "the tarball holds no debian/" || fail "the tarball holds debian/"
cp -r "$src/debian" "$tree/"
if (cd "$scratch" && dpkg-source -b "larderwick-$version" >"$scratch/dpkg-source.log" 2>&1); then
  pass "dpkg-source -b"
else
  cat "$scratch/dpkg-source.log" >&2
  fail "dpkg-source -b"
  finish
fi
dsc=$(ls "$scratch"/larderwick_*.dsc)
if out=$(lintian --fail-on error,warning --display-info --pedantic "$dsc" 2>&1); then
  pass "lintian --fail-on error,warning $(basename "$dsc")"
else
  fail "lintian --fail-on error,warning $(basename "$dsc")"
fi
echo "$out"
if grep -Eq '^[EW]:' <<<"$out"; then
  fail "lintian reported errors or warnings"
fi
finish
