#!/usr/bin/env bash
# Fails when a source includes a header of a layer above its own. The layers
# stand one on the other, platform <- imaging <- editing <- widgets <- app,
# with pushbutton beside widgets: a folder may include its own headers and
# those of the folders below it, never one above or beside it. Every library
# has the source root on its include path, so nothing else would stop such
# an include; a path that climbs out of its folder ("../") is refused too,
# as it could reach any layer unseen. imaging/ reaches Qt only through
# platform/, so it includes no Qt header.
#   check-layering.sh [ROOT]   ROOT: the source tree (default: this script's)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}

# What each folder may include besides itself.
declare -A below=(
  [platform]=""
  [imaging]="platform"
  [editing]="platform imaging"
  [widgets]="platform imaging editing"
  [pushbutton]="platform imaging editing"
  [app]="platform imaging editing widgets pushbutton"
)
layers="${!below[*]}"

status=0
for layer in $layers; do
  [ -d "$root/$layer" ] || continue
  allowed=" $layer ${below[$layer]} "
  # file:line:#include "..." or <...> for every include.
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    [[ ${rest#*:} =~ [\"\<]([^\"\>]*)[\"\>] ]] || continue
    target=${BASH_REMATCH[1]}
    if [[ $layer == imaging && $target == Q* ]]; then
      echo "${file#"$root"/}:$line: imaging/ includes the Qt header <$target>, which only platform/ may" >&2
      status=1
      continue
    fi
    case $target in
      ../* | */../*)
        echo "${file#"$root"/}:$line: $layer/ includes \"$target\", which climbs out of its folder" >&2
        status=1
        continue
        ;;
    esac
    folder=${target%%/*}
    # Only the layers are checked; <QtCore/QString>, <gtest/gtest.h> and
    # a header of the folder itself ("x.h") name none.
    [[ " $layers " == *" $folder "* ]] || continue
    if [[ "$allowed" != *" $folder "* ]]; then
      echo "${file#"$root"/}:$line: $layer/ includes \"$target\" from a layer above it or beside it" >&2
      status=1
    fi
  done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' \
             "$root/$layer" || true)
done
exit $status
