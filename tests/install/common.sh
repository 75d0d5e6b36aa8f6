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

# Makes $scratch, a directory removed when the test ends.
make_scratch() {
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/larderwick-install-test.XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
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

# Checks the hicolor icons under SHARE (the installed share/ directory).
expect_icons() {
  local share=$1
  shift
  local size file
  for size in "$@"; do
    file=$share/icons/hicolor/${size}x${size}/apps/larderwick.png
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
  local count
  count=$(find "$share/icons" -type f | wc -l)
  if [ "$count" -eq $# ]; then
    pass "exactly $# icon files installed"
  else
    fail "expected $# icon files, found $count: $(find "$share/icons" -type f | sort | tr '\n' ' ')"
  fi
}
