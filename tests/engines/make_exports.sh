#!/bin/sh
# Writes one folder per case under OUT: the sheet s.png with its metadata
# s.json as the case's options make them, and ref/f_*.png, the same frames
# one file each at the same scale on black, untrimmed, the pictures the
# engines must draw. cases.txt lists "name transparent frames kind", and
# "tiles" after a case made to tile side by side.
# snippets.txt lists the folders the docs' snippets play: "name snippet...",
# each holding fire.png, fire.json and fire.tres as the README's commands
# write them (with fire.loops saying whether the animation loops).
# Usage: make_exports.sh RENDER OUT
set -eu
render="$1"
out="$2"
presets="$(cd "$(dirname "$0")/../../presets" && pwd)"
rm -rf "$out"
mkdir -p "$out"
: >"$out/cases.txt"
: >"$out/snippets.txt"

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
add trimmed 8 2 0 fire --trim --trim-margin 1 --layout grid --extrude 1 --spacing 1
add trimmed_transparent 8 1 1 portal --trim --trim-margin 1 --transparent --json-layout hash
# Anchored sheets: a sprite placed at a point puts the anchor there.
add anchored 8 1 1 fire --transparent --anchor 0.5,1 --layout grid
add anchored_trimmed 8 2 1 fire --trim --trim-margin 1 --transparent --anchor 0.25,1 --json-layout hash
# A sheet as large as the default limit allows: 64 frames of 64 make 4096.
add at_limit 64 1 0 fire

# The sheet the default limit refuses, laid out as the refusal suggests.
if "$render" --clear --frames 128 --scale 2 --json -o "$out/refused.png" 2>"$out/refused.txt"; then
  echo "the default limit let a 16384-pixel sheet through" >&2
  exit 1
fi
suggested=$(sed -n 's/.*; \(--layout grid --columns [0-9]*\( --scale [0-9]*\)*\) gives.*/\1/p' "$out/refused.txt")
[ -n "$suggested" ] || { cat "$out/refused.txt" >&2; exit 1; }
# shellcheck disable=SC2086
add suggested 128 2 0 fire $suggested

# The same cycle trimmed and not, for drawing one over the other.
mkdir -p "$out/trim_pair"
for trim in "" "--trim --trim-margin 1"; do
  name=whole
  [ -n "$trim" ] && name=trimmed
  # shellcheck disable=SC2086
  "$render" --preset "$presets/campfire.json" --scale 2 --layout grid --transparent $trim \
    --json -o "$out/trim_pair/$name.png" >/dev/null
done

# The README's commands, as written there but for the folder.
snippet() {
  name="$1"
  loops="$2"
  snippets="$3"
  shift 3
  mkdir -p "$out/$name/ref"
  (cd "$out/$name" && "$render" "$@" -o fire.png >/dev/null)
  echo "$loops" >"$out/$name/fire.loops"
  echo "$name $snippets" >>"$out/snippets.txt"
}
snippet loop true "phaser-atlas phaser-aseprite pixi godot" \
  --preset "$presets/campfire.json" --layout grid --trim --trim-margin 1 --transparent --json --godot
snippet once false "phaser-atlas phaser-aseprite pixi godot" \
  --preset "$presets/explosion.json" --fps 30 --layout grid --trim --trim-margin 1 --transparent --json --json-layout hash --godot
snippet sequence true "phaser-multiatlas godot" \
  --preset "$presets/campfire.json" --format png-frames --trim --trim-margin 1 --transparent --json --godot
# The campfire standing on its base.
snippet anchored true "phaser-atlas phaser-aseprite pixi godot" \
  --preset "$presets/campfire.json" --layout grid --trim --trim-margin 1 --transparent --anchor 0.5,1 --json --godot
# The campfire split across two sheets of at most 256 pixels a side.
snippet split true "phaser-multiatlas pixi godot" \
  --preset "$presets/campfire.json" --layout grid --transparent --split --max-size 256 --json --godot
# Their frames whole, one file each, for the pixel checks.
for name in loop sequence anchored split; do
  "$render" --preset "$presets/campfire.json" --format png-frames -o "$out/$name/ref/f.png" >/dev/null
done
"$render" --preset "$presets/explosion.json" --fps 30 --format png-frames -o "$out/once/ref/f.png" \
  >/dev/null

# Three variants of the campfire on one sheet, and the single export of each
# variant's seed, whole, for the pixel checks.
mkdir -p "$out/variants"
(cd "$out/variants" && "$render" --preset "$presets/campfire.json" --variants 3 --layout grid \
  --trim --trim-margin 1 --transparent --json --godot -o fire.png >/dev/null)
seed=$(sed -n 's/.*"seed": *\(-*[0-9]*\).*/\1/p' "$presets/campfire.json")
for k in 0 1 2; do
  mkdir -p "$out/variants/v$k/ref"
  "$render" --preset "$presets/campfire.json" --seed $((seed + k)) --format png-frames \
    -o "$out/variants/v$k/ref/f.png" >/dev/null
done

# Four presets packed on one sheet, the torch trimmed as its preset asks (a
# margin of 1 for the edge Phaser's canvas renderer overdraws), the
# explosion a one-shot and the candle at 24 frames a second, the others'
# 15, and the single export of each, whole, for the pixel checks (the frame
# rate changes no pixel).
mkdir -p "$out/packed/src"
sed '/"trim"/,/}/{s/"enabled": false/"enabled": true/;s/"margin": 0/"margin": 1/}' "$presets/torch.json" >"$out/packed/src/torch.json"
sed 's/"framesPerSecond": 15/"framesPerSecond": 24/' "$presets/candle.json" >"$out/packed/src/candle.json"
grep -q '"framesPerSecond": 24' "$out/packed/src/candle.json"
(cd "$out/packed" && "$render" --pack campfire explosion src/torch.json src/candle.json \
  --transparent --json --godot -o fire.png >/dev/null)
for name in campfire explosion torch candle; do
  mkdir -p "$out/packed/$name/ref"
  "$render" --preset "$presets/$name.json" --format png-frames -o "$out/packed/$name/ref/f.png" \
    >/dev/null
done

# The packing command of docs/game-engines.md as written there, for its
# PixiJS snippet; and the same with the candle at 24 frames a second, for
# the snippet's speed of each animation.
for name in packed_docs packed_rates; do
  candle=candle
  [ "$name" = packed_rates ] && candle="$out/packed/src/candle.json"
  mkdir -p "$out/$name"
  (cd "$out/$name" && "$render" --pack campfire explosion torch "$candle" --trim --trim-margin 1 \
    --transparent --json --godot -o effects.png >/dev/null)
done

# GIFs as the presets page writes them: a loop repeats, a one-shot plays once.
mkdir -p "$out/gif"
"$render" --preset "$presets/campfire.json" --scale 2 -o "$out/gif/loop.gif" >/dev/null
"$render" --preset "$presets/explosion.json" --scale 2 -o "$out/gif/once.gif" >/dev/null
