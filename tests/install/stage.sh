#!/usr/bin/env bash
# Installs the build into a scratch root, as a packager would: stage.sh BUILD STAGE
source "$(dirname "$0")/common.sh"
build=$1
stage=$2
rm -rf "$stage"
DESTDIR=$stage cmake --install "$build" --prefix /usr
[ -d "$stage/usr" ] || { echo "FAIL: nothing installed into $stage" >&2; exit 1; }
