# Helpers shared by the install tests (sourced, not run).
set -euo pipefail

failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

pass() {
  echo "ok: $*"
}

# Ends the test: non-zero when any check failed.
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}

# What the test started and has not ended yet: PIDs, ended when it exits.
started=()

# Ends, by its PID, a process the test started, and waits for it.
end_process() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  local kept=() pid
  for pid in "${started[@]}"; do
    [ "$pid" = "$1" ] || kept+=("$pid")
  done
  started=("${kept[@]}")
}

# On every way out, a failure under set -e included: what is still running
# ends, then $scratch goes.
on_exit() {
  local pid
  for pid in "${started[@]}"; do
    end_process "$pid"
  done
  [ -z "${scratch:-}" ] || rm -rf "$scratch"
}
trap on_exit EXIT

# Makes $scratch, a directory removed when the test ends.
make_scratch() {
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/larderwick-install-test.XXXXXX")
}

expect_regular() {
  if [ -f "$1" ] && [ ! -L "$1" ]; then pass "$1 is a file"; else fail "$1 is missing or not a regular file"; fi
}

expect_executable() {
  if [ -f "$1" ] && [ -x "$1" ]; then pass "$1 is executable"; else fail "$1 is missing or not executable"; fi
}

# Width and height of a PNG, read from its IHDR chunk: "W H".
png_size() {
  local signature
  signature=$(od -An -tx1 -N8 "$1" | tr -d ' \n')
  if [ "$signature" != 89504e470d0a1a0a ]; then
    echo "not-a-png"
    return
  fi
  local w h
  w=$(od -An -tu4 --endian=big -j16 -N4 "$1" | tr -d ' ')
  h=$(od -An -tu4 --endian=big -j20 -N4 "$1" | tr -d ' ')
  echo "$w $h"
}

# The program's component id, which names its desktop entry, metainfo and icon.
app_id=org.larderwick.recipefile

# Checks the hicolor icons under SHARE (the installed share/ directory): a
# PNG at each SIZE and the scalable SVG, and nothing else.
expect_icons() {
  local share=$1
  shift
  local size file
  for size in "$@"; do
    file=$share/icons/hicolor/${size}x${size}/apps/$app_id.png
    expect_regular "$file"
    if [ -f "$file" ]; then
      local got
      got=$(png_size "$file")
      if [ "$got" = "$size $size" ]; then
        pass "$file is ${size}x${size}"
      else
        fail "$file should be a ${size}x${size} PNG but is: $got"
      fi
    fi
  done
  file=$share/icons/hicolor/scalable/apps/$app_id.svg
  expect_regular "$file"
  if [ -f "$file" ] && head -c 400 "$file" | grep -q '<svg'; then
    pass "$file is SVG"
  else
    fail "$file is not SVG"
  fi
  local count
  count=$(find "$share/icons" -type f | wc -l)
  if [ "$count" -eq $(($# + 1)) ]; then
    pass "exactly $(($# + 1)) icon files installed"
  else
    fail "expected $(($# + 1)) icon files, found $count: $(find "$share/icons" -type f | sort | tr '\n' ' ')"
  fi
}

# The package files scripts/build-deb leaves in BUILD: package_file BUILD NAME EXT
package_file() {
  local version
  version=$(dpkg-parsechangelog -l "$(dirname "${BASH_SOURCE[0]}")/../../debian/changelog" -S Version)
  echo "$1/$2_${version}_$(dpkg --print-architecture).$3"
}
