#!/usr/bin/env bash
# Fails when a file includes a layer it must not know: the core and the views never see the
# Linux implementations or the app, the views never see the platform at all, the interfaces
# see only each other. Usage: check-includes.sh [SOURCE_ROOT] (default: this tree's src/).
set -euo pipefail
root=${1:-"$(dirname "$0")/../src"}
cd "$root"

# folder → the include prefixes (of ours) it may use
declare -A allowed=(
  [core]='core/ platform/[A-Za-z]+\.h'
  [platform]='platform/[A-Za-z]+\.h'
  [platform/linux]='platform/'
  [ui]='core/ ui/'
  [app]='core/ platform/ ui/ app/'
  [sync]='core/ platform/[A-Za-z]+\.h sync/'
)

bad=0
while IFS= read -r -d '' file; do
  case $file in
    core/*) layer=core ;;
    platform/linux/*) layer=platform/linux ;;
    platform/*) layer=platform ;;
    ui/*) layer=ui ;;
    app/*) layer=app ;;
    sync/*) layer=sync ;;
    *) continue ;;
  esac
  pattern="^(${allowed[$layer]// /|})"
  while IFS= read -r line; do
    target=${line#*\"}
    target=${target%%\"*}
    # Generated files (moc output, resources) are not ours to check.
    [[ $target == *.moc || $target == moc_* || $target == ui_* ]] && continue
    if [[ ! $target =~ $pattern ]]; then
      echo "$file: includes \"$target\", which the $layer layer must not know" >&2
      bad=1
    fi
  done < <(grep -E '^\s*#\s*include\s+"' "$file" || true)
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' \) -printf '%P\0')

[ "$bad" -eq 0 ] && echo "includes: every layer includes only what it may"
exit "$bad"
