#!/bin/sh
# Writes one folder per case under OUT: the sheet s.png with its metadata
# s.json as the case's options make them, and ref/f_*.png, the same frames
# one file each at the same scale on black, the pictures the engines must
# draw. cases.txt lists "name transparent frames kind", and "tiles" after a
# case made to tile side by side.
# Usage: make_exports.sh RENDER OUT
set -eu
render="$1"
out="$2"
rm -rf "$out"
mkdir -p "$out"
: >"$out/cases.txt"

add() {
  name="$1"
  frames="$2"
  scale="$3"
  transparent="$4"
  palette="$5"
  shift 5
  mkdir -p "$out/$name/ref"
  common="--clear --frames $frames --scale $scale --palette $palette"
  # shellcheck disable=SC2086
  "$render" $common "$@" --json -o "$out/$name/s.png" >/dev/null
  kind=sheet
  case " $* " in *" png-frames "*) kind=frames ;; esac
  # shellcheck disable=SC2086
  "$render" $common --format png-frames -o "$out/$name/ref/f.png" >/dev/null
  echo "$name $transparent $frames $kind" >>"$out/cases.txt"
}

# A shipped preset that tiles side by side: its sheet and frames as the preset
# makes them, and the renderer's report, whose edge jump the tiling check
# compares with what an engine draws.
presets="$(cd "$(dirname "$0")/../.." && pwd)/presets"
add_tiling() {
  name="$1"
  mkdir -p "$out/$name/ref"
  "$render" --preset "$presets/$name.json" --layout grid --json -o "$out/$name/s.png" \
    >"$out/$name/report.txt"
  "$render" --preset "$presets/$name.json" --format png-frames -o "$out/$name/ref/f.png" >/dev/null
  frames=$(ls "$out/$name/ref" | wc -l)
  echo "$name 0 $frames sheet tiles" >>"$out/cases.txt"
}

# name frames scale transparent palette, then the sheet's own options
add strip 16 1 0 fire
add grid 10 2 0 fire --layout grid --columns 3 --spacing 2 --border 3
add vertical 6 1 0 grayscale --layout vertical --json-layout hash
add transparent 8 1 1 portal --transparent
add indexed 8 1 1 fire --indexed --transparent --layout grid --spacing 1
add power_of_two 5 1 0 electra --power-of-two --layout grid
add extruded 8 2 0 fire --extrude 2 --spacing 1 --layout grid --border 1
add frames 6 2 1 fire --format png-frames --transparent --indexed
add_tiling fire-wall
add_tiling ground-fire
