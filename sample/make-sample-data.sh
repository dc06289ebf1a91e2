#!/usr/bin/env bash
# Writes the sample data: the new data files of the bundled medium (NEW) and the older files of a
# sample installation (OLD). Deterministic, so runs and tests can compare trees.
# Usage: make-sample-data.sh NEW_DIR OLD_DIR [COUNT_PER_TYPE]
set -euo pipefail
new=$1; old=$2; count=${3:-3}
rm -rf "$new" "$old"
declare -A dirs=( [pro]=powders [bpw]=powders [vol]=calibers [bul]=bullets [gun]=weapons [wmf]=targets
                  [tgt]=targets [drg]=drag [wif]=wind [gpy]=user )
names=(n140 varget h4350 r15 tac 308win 65cm 223rem 300wm 7mmrm)
for ext in "${!dirs[@]}"; do
  d=${dirs[$ext]}
  mkdir -p "$new/data/$d" "$old/data/$d"
  for i in $(seq 1 "$count"); do
    n=${names[$(( (i - 1) % ${#names[@]} ))]}; [ "$i" -gt ${#names[@]} ] && n="${n}_$i"
    {
      echo "[$ext]"; echo "Name=$n"; echo "Edition=3.7"
      for k in $(seq 1 40); do echo "Row$k=$(( (k * 7919 + i * 104729) % 100000 ))"; done
    } > "$new/data/$d/$n.$ext"
    # The installation holds older editions of the first files of each type.
    if [ "$i" -le 2 ]; then
      { echo "[$ext]"; echo "Name=$n"; echo "Edition=3.6"; } > "$old/data/$d/$n.$ext"
    fi
  done
done
mkdir -p "$new/data/pictures/propell" "$old/data/pictures"
# A font file of a package the scripts install: ImageMagick's default font comes from a package that
# a minimal system does not have, and the caption would then fail to draw.
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
[ -f "$font" ] || { echo "make-sample-data: $font missing (package fonts-dejavu-core)" >&2; exit 1; }
for p in rifle scope; do
  convert -size 64x48 "gradient:#203060-#a0b0d0" -font "$font" -fill white -draw "text 4,28 '$p'" \
      "$new/data/pictures/$p.jpg"
done
convert -size 64x48 "gradient:#604020-#d0b0a0" "$new/data/pictures/propell/flake.jpg"
convert -size 64x48 xc:gray "$old/data/pictures/rifle.jpg"
# A file of the user's own that the update must never touch.
echo "My own load data" > "$old/data/user/myloads.gpy"
echo "My own notes" > "$old/data/powders/mine.pro"
