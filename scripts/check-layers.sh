#!/usr/bin/env bash
# Checks that every room includes only what it may: rooms include one way, and the toolkit-free
# rooms include no Qt header. Reads the #include lines of every source file; prints each wrong
# include and exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

# room -> the rooms its files may include (besides the standard library and Debian's libraries)
declare -A may=(
  [core]="core"
  [graphics]="core graphics"
  [bgruppen]="core bgruppen"
  [hexview]="core hexview"
  [session]="core graphics bgruppen hexview session"
  [sample]="core graphics sample"
  [ui]="core graphics bgruppen hexview session ui"
  [graphics/ui]="core graphics bgruppen hexview session ui graphics/ui"
  [bgruppen/ui]="core graphics bgruppen hexview session ui bgruppen/ui"
  [hexview/ui]="core graphics bgruppen hexview session ui hexview/ui"
  [itemview/ui]="core graphics bgruppen hexview session ui graphics/ui itemview/ui"
  [session/ui]="core graphics bgruppen hexview session sample ui graphics/ui itemview/ui session/ui"
  [app]="core graphics bgruppen hexview session sample ui graphics/ui bgruppen/ui hexview/ui itemview/ui session/ui app"
  [cli]="core graphics bgruppen hexview session sample cli"
)
toolkit_free="core graphics bgruppen hexview session sample cli"

# The room of a file: its folder, with a ui/ sub-folder counted as a room of its own.
room_of() {
  local dir=${1%/*}
  case $dir in
    */ui) echo "$dir" ;;
    *) echo "${dir%%/*}" ;;
  esac
}

bad=0
while IFS= read -r file; do
  room=$(room_of "$file")
  [ -n "${may[$room]+x}" ] || continue
  while IFS= read -r line; do
    inc=${line#*\"}; inc=${inc%%\"*}
    target=$(room_of "$inc")
    ok=0
    for r in ${may[$room]}; do [ "$r" = "$target" ] && ok=1; done
    if [ $ok = 0 ]; then
      echo "$file: $room may not include $inc"
      bad=1
    fi
  done < <(grep -E '^\s*#\s*include\s*"' "$file" || true)
  if [[ " $toolkit_free " == *" $room "* ]] && grep -qE '^\s*#\s*include\s*<Q' "$file"; then
    echo "$file: $room is toolkit-free but includes Qt: $(grep -E '^\s*#\s*include\s*<Q' "$file" | head -n 1)"
    bad=1
  fi
done < <(git ls-files '*.h' '*.cpp' 2>/dev/null || find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||')

if [ $bad = 0 ]; then
  echo "layers: every include goes one way"
fi
exit $bad
