#!/bin/sh
# Makes a Godot 3 project of the README's exports (the folders snippets.txt
# lists under EXPORTS) with docs/snippets/godot.gd as written, imports its
# pictures with the editor, as a game's project has them, and runs
# check_resources.gd. Usage: godot_resources.sh EXPORTS
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
exports="$1"
project="$exports/godot_project"
rm -rf "$project"
mkdir -p "$project"
cp "$here/godot/project.godot" "$here/godot/check_resources.gd" "$exports/snippets.txt" "$project/"
cp "$here/../../docs/snippets/godot.gd" "$project/godot.gd"
while read -r name _; do
  cp -R "$exports/$name" "$project/$name"
done <"$exports/snippets.txt"
cp -R "$exports/variants" "$project/variants"
cp -R "$exports/packed" "$project/packed"
# The editor imports the pictures, then quits; a first start may quit before
# its scan is done, so it starts until every picture has been imported.
pictures=$(find "$project" -name '*.png' | wc -l)
for try in 1 2 3 4 5; do
  timeout 120 godot3-server --path "$project" --editor --quit >"$exports/godot_import.log" 2>&1 || true
  [ "$(find "$project" -name '*.png.import' | wc -l)" -eq "$pictures" ] && break
  [ "$try" -eq 5 ] && { echo "FAIL: the Godot editor did not import the pictures"; exit 1; }
done
exec timeout 120 godot3-server --path "$project" --script res://check_resources.gd
