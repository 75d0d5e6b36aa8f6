#!/usr/bin/env bash
# Runs the freedesktop validators on the installed files:
# validate.sh desktop|metainfo|tree STAGE
source "$(dirname "$0")/common.sh"
what=$1
root=$2/usr
case $what in
  desktop)
    file=$root/share/applications/$app_id.desktop
    # It exits 0 on warnings and hints too; those count as failures here.
    if out=$(desktop-file-validate "$file" 2>&1) && [ -z "$out" ]; then
      pass "desktop-file-validate $file"
    else
      fail "desktop-file-validate $file: $out"
    fi
    ;;
  metainfo | tree)
    # Warnings and errors fail; infos and pedantic notes are shown and pass
    # (this appstream does not know the <developer> tag yet).
    if [ "$what" = metainfo ]; then
      file=$root/share/metainfo/$app_id.metainfo.xml
      command=(appstreamcli validate --pedantic --no-net --no-color "$file")
    else
      command=(appstreamcli validate-tree --pedantic --no-net --no-color "$2")
    fi
    if out=$("${command[@]}" 2>&1); then
      pass "${command[*]}"
      echo "$out"
      if echo "$out" | grep -Eq '^ *[EW]:'; then
        fail "appstreamcli reported warnings: $out"
      fi
    else
      fail "${command[*]}: $out"
    fi
    if [ "$what" = metainfo ]; then
      # What a software centre shows of the command line: the binary and
      # what it does without a window.
      for subcommand in search import export print; do
        grep -q "<li>$subcommand: " "$file" && pass "the metainfo describes $subcommand" \
          || fail "the metainfo does not describe $subcommand"
      done
      grep -q '<binary>larderwick</binary>' "$file" && pass "the metainfo provides the binary larderwick" \
        || fail "the metainfo does not provide the binary larderwick"
    fi
    ;;
  *)
    fail "unknown check $what"
    ;;
esac
finish
