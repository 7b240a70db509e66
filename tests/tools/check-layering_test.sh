#!/usr/bin/env bash
# The layering check on a copy of the source tree: the copy as it stands
# passes, and each include planted in it passes or fails as the layers say,
# the failure naming the file and line of the include.
#   check-layering_test.sh SOURCE_ROOT
set -uo pipefail
src=${1:?the source root}
check="$src/tools/check-layering.sh"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vexa-layering.XXXXXX") || exit 1
trap 'rm -rf "$tmp"' EXIT
for layer in platform imaging editing widgets pushbutton app; do
  cp -R "$src/$layer" "$tmp/" || exit 1
done

failures=0
if ! "$check" "$tmp" 2>"$tmp/out"; then
  echo "the unchanged tree fails:" && cat "$tmp/out"
  failures=$((failures + 1))
fi

# folder | the line planted at the end of its first header | pass or fail
cases=(
  'platform|#include "imaging/cDIB.h"|fail'
  'imaging|#include "editing/cRect.h"|fail'
  'imaging|#include "app/fMain.h"|fail'
  'imaging|#include <app/fMain.h>|fail'
  'imaging|#include <QWidget>|fail'
  'editing|#include "widgets/ucColor.h"|fail'
  'editing|  #  include "app/fMain.h"|fail'
  'editing|#include "../app/fMain.h"|fail'
  'widgets|#include "app/fMain.h"|fail'
  'widgets|#include "pushbutton/kavobutton.h"|fail'
  'pushbutton|#include "widgets/ucColor.h"|fail'
  'pushbutton|#include "app/mMisc.h"|fail'
  'platform|#include <QWidget>|pass'
  'editing|#include "imaging/cDIB.h"|pass'
  'widgets|#include "editing/ucIconCanvas.h"|pass'
  'pushbutton|#include "imaging/cDIB.h"|pass'
  'app|#include "widgets/ucColor.h"|pass'
  'app|#include "pushbutton/kavobutton.h"|pass'
)
for row in "${cases[@]}"; do
  IFS='|' read -r layer planted expected <<<"$row"
  header=$(cd "$tmp" && ls "$layer"/*.h | head -n 1)
  cp "$tmp/$header" "$tmp/keep"
  printf '%s\n' "$planted" >>"$tmp/$header"
  line=$(wc -l <"$tmp/$header")
  if "$check" "$tmp" 2>"$tmp/out"; then got=pass; else got=fail; fi
  if [ "$got" != "$expected" ]; then
    echo "$layer/ with '$planted': the check says $got, expected $expected"
    cat "$tmp/out"
    failures=$((failures + 1))
  elif [ "$got" = fail ] && ! grep -qF "$header:$line:" "$tmp/out"; then
    echo "$layer/ with '$planted': the report does not name $header:$line:"
    cat "$tmp/out"
    failures=$((failures + 1))
  fi
  mv "$tmp/keep" "$tmp/$header"
done

[ "$failures" -eq 0 ] && echo "all ${#cases[@]} planted includes judged as the layers say"
exit $((failures > 0))
