#!/usr/bin/env bash
# The installed launcher makes the recipe folder and starts the program in
# it. A stub `larderwick` stands in for the program: it records the folder it
# was started in and its arguments, which is all the launcher hands on.
# launcher.sh STAGE
source "$(dirname "$0")/common.sh"
launcher=$1/usr/bin/larderwick-launcher
[ -x "$launcher" ] || { echo "FAIL: no launcher at $launcher" >&2; exit 1; }
make_scratch
tmp=$scratch

# A stub program that writes its working directory and arguments to $STUB_LOG.
make_stub() {
  mkdir -p "$1"
  cat >"$1/larderwick" <<'STUB'
#!/bin/sh
{ pwd; for arg in "$@"; do echo "arg:$arg"; done; } >"$STUB_LOG"
STUB
  chmod +x "$1/larderwick"
}

# run NAME HOME RECIPES(or -) LAUNCHER: runs the launcher with that HOME and,
# unless "-", LARDERWICK_RECIPES; sets status and the stub's log.
run() {
  local name=$1 home=$2 recipes=$3 program=$4
  shift 4
  export STUB_LOG=$tmp/$name.log
  rm -f "$STUB_LOG"
  set +e
  if [ "$recipes" = - ]; then
    env -u LARDERWICK_RECIPES HOME="$home" PATH="$tmp/path:/usr/bin:/bin" "$program" "$@" \
      </dev/null >"$tmp/$name.out" 2>&1
  else
    env HOME="$home" LARDERWICK_RECIPES="$recipes" PATH="$tmp/path:/usr/bin:/bin" "$program" "$@" \
      </dev/null >"$tmp/$name.out" 2>&1
  fi
  status=$?
  set -e
}

started_in() {
  if [ -f "$STUB_LOG" ] && [ "$(head -n1 "$STUB_LOG")" = "$1" ]; then
    pass "$2: the program started in $1"
  else
    fail "$2: the program did not start in $1 (log: $(cat "$STUB_LOG" 2>/dev/null || echo none); launcher said: $(cat "$tmp/$2.out"))"
  fi
}

# The launcher as installed, with the program beside it in bin.
bin=$tmp/bin
make_stub "$bin"
cp "$launcher" "$bin/larderwick-launcher"
# An impostor on PATH, which must not be taken while the program sits beside the launcher.
mkdir -p "$tmp/path"
printf '#!/bin/sh\necho impostor >"$STUB_LOG"\n' >"$tmp/path/larderwick"
chmod +x "$tmp/path/larderwick"

# First start: ~/Recipes does not exist yet.
home=$tmp/home
mkdir -p "$home"
run first "$home" - "$bin/larderwick-launcher"
[ "$status" -eq 0 ] && pass "first start exits 0" || fail "first start exited $status: $(cat "$tmp/first.out")"
[ -d "$home/Recipes" ] && pass "~/Recipes created" || fail "~/Recipes was not created"
started_in "$home/Recipes" first
[ -z "$(ls -A "$home/Recipes")" ] && pass "the new folder is empty" || fail "the new folder holds: $(ls -A "$home/Recipes")"

# Later starts keep what the folder holds.
printf 'Apple Pie\r\n' >"$home/Recipes/Apple Pie.des"
run again "$home" - "$bin/larderwick-launcher"
started_in "$home/Recipes" again
[ "$(cat "$home/Recipes/Apple Pie.des")" = $'Apple Pie\r' ] && pass "an existing recipe is left alone" || fail "an existing recipe was changed"

# Arguments reach the program unchanged.
run args "$home" - "$bin/larderwick-launcher" -style "two words"
if grep -qx 'arg:-style' "$STUB_LOG" && grep -qx 'arg:two words' "$STUB_LOG"; then
  pass "arguments are handed on"
else
  fail "arguments were not handed on: $(cat "$STUB_LOG")"
fi

# Another folder through LARDERWICK_RECIPES, nested, with blanks, not there yet.
other="$tmp/my cookbook/family recipes"
run other "$home" "$other" "$bin/larderwick-launcher"
[ "$status" -eq 0 ] && pass "LARDERWICK_RECIPES start exits 0" || fail "LARDERWICK_RECIPES start exited $status"
started_in "$other" other

# A launcher without the program beside it takes the first one on PATH.
mkdir -p "$tmp/alone"
cp "$launcher" "$tmp/alone/larderwick-launcher"
rm -f "$tmp/path/larderwick"
make_stub "$tmp/path"
home2=$tmp/home2
mkdir -p "$home2"
run path "$home2" - "$tmp/alone/larderwick-launcher"
started_in "$home2/Recipes" path

# A folder that cannot be made: the launcher fails and starts nothing.
printf 'not a folder' >"$tmp/blocker"
run blocked "$home" "$tmp/blocker/Recipes" "$bin/larderwick-launcher"
[ "$status" -ne 0 ] && pass "an impossible folder fails" || fail "an impossible folder did not fail"
[ ! -e "$STUB_LOG" ] && pass "nothing started for an impossible folder" || fail "the program started without its folder"

# No HOME and no LARDERWICK_RECIPES: refused with a reason, nothing started.
export STUB_LOG=$tmp/nohome.log
set +e
env -u HOME -u LARDERWICK_RECIPES PATH="$tmp/path:/usr/bin:/bin" "$bin/larderwick-launcher" \
  </dev/null >"$tmp/nohome.out" 2>&1
status=$?
set -e
[ "$status" -ne 0 ] && pass "no HOME fails" || fail "no HOME did not fail"
grep -q HOME "$tmp/nohome.out" && pass "no HOME says why" || fail "no HOME gave no reason: $(cat "$tmp/nohome.out")"
[ ! -e "$STUB_LOG" ] && pass "nothing started without HOME" || fail "the program started without HOME"

finish
