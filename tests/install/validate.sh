#!/usr/bin/env bash
# Runs the freedesktop validators on the installed files:
# validate.sh desktop|metainfo STAGE
source "$(dirname "$0")/common.sh"
what=$1
root=$2/usr
case $what in
  desktop)
    file=$root/share/applications/larderwick.desktop
    # It exits 0 on warnings and hints too; those count as failures here.
    if out=$(desktop-file-validate "$file" 2>&1) && [ -z "$out" ]; then
      pass "desktop-file-validate $file"
    else
      fail "desktop-file-validate $file: $out"
    fi
    ;;
  metainfo)
    file=$root/share/metainfo/larderwick.metainfo.xml
    if out=$(appstreamcli validate --no-net --no-color "$file" 2>&1); then
      pass "appstreamcli validate $file"
      echo "$out"
      # Warnings and errors fail; infos (a tag newer than this appstream) pass.
      if echo "$out" | grep -q '^[EW]:'; then
        fail "appstreamcli reported warnings: $out"
      fi
    else
      fail "appstreamcli validate $file: $out"
    fi
    ;;
  *)
    fail "unknown check $what"
    ;;
esac
finish
