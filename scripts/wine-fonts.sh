#!/usr/bin/env bash
# Puts Wine's own fonts (package fonts-wine) into the prefix given as the argument.
# This Wine build looks for fonts through fontconfig and in the prefix's Fonts folder only, not in
# /usr/share/wine/fonts where the package puts them. Without them the caption buttons show letters
# (their symbol font Marlett is missing) and the platform's message boxes, drawn in a stand-in for
# Tahoma, measure Cyrillic narrower than they draw it and cut off the last letter of wrapped lines.
set -eu
src=/usr/share/wine/fonts
dest=$1/drive_c/windows/Fonts
[ -d "$src" ] && [ -d "$dest" ] || exit 0
for f in "$src"/*.ttf; do
  [ -e "$f" ] && [ ! -e "$dest/$(basename "$f")" ] && cp "$f" "$dest/"
done
exit 0
