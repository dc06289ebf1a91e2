#!/usr/bin/env bash
# Round trip of the LZ form: files compressed by the native mkmedium must expand byte for byte with
# Debian's msexpand, with our own expander, and under Wine with the platform's LZ32 calls and its
# version-checked install. A medium built by mkmedium must also have language files that the
# platform's profile reader reads as written.
#
#   roundtrip.sh MKMEDIUM WINE_EXPAND_EXE WORKDIR
#
# Uses $WINEPREFIX when set, else a prefix of its own in WORKDIR. Exit 77: a tool is missing.
set -u

if [ $# -ne 3 ]; then
  echo "usage: roundtrip.sh MKMEDIUM WINE_EXPAND_EXE WORKDIR" >&2
  exit 2
fi
mkmedium=$1
helper=$2
work=$3
[ -n "$work" ] || { echo "roundtrip.sh: empty WORKDIR" >&2; exit 2; }

skip() { echo "SKIPPED: $*"; exit 77; }
command -v msexpand >/dev/null || skip "msexpand is not installed (Debian package mscompress)"
command -v wine >/dev/null || skip "wine is not installed"
[ -f "$helper" ] || skip "$helper was not built (no mingw-w64 cross compiler?)"
[ -x "$mkmedium" ] || { echo "no mkmedium at $mkmedium" >&2; exit 2; }

export WINEDEBUG=-all
own_prefix=0
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX=$work/wineprefix
  own_prefix=1
fi

rm -rf "$work/samples" "$work/packed" "$work/msexpand" "$work/ours" "$work/lz" "$work/ver" "$work/medium-in" \
       "$work/medium"
mkdir -p "$work/samples" "$work/packed" "$work/msexpand" "$work/ours" "$work/lz" "$work/ver"
work=$(cd "$work" && pwd)

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Reproducible pseudo-random bytes: AES-CTR over zeros, keyed by the seed.
random_bytes() {
  local size=$1 seed=$2
  if command -v openssl >/dev/null; then
    head -c "$size" < <(openssl enc -aes-128-ctr -nosalt -K "$(printf '%032x' "$seed")" \
                          -iv 00000000000000000000000000000000 -in /dev/zero 2>/dev/null)
  else
    head -c "$size" /dev/urandom
  fi
}
repeat_byte() { head -c "$1" /dev/zero | tr '\0' "$2"; }
text_lines() { seq 1 "$1" | awk '{ printf "N%d;burn rate %d;density 0.9%d\r\n", 100 + $1 % 70, ($1 * 37) % 1000, $1 % 10 }'; }

s=$work/samples
: > "$s/empty.pro"
printf 'x' > "$s/one.bpw"
printf 'Kestroval 3.7\r\n' > "$s/tiny.vol"
{ repeat_byte 5000 ' '; printf 'end'; repeat_byte 40 ' '; } > "$s/blanks.bul"
{ repeat_byte 300000 'A'; head -c 100000 /dev/zero; repeat_byte 17 'B'; printf 'C'; } > "$s/runs.gun"
text_lines 40000 > "$s/text.tgt"
random_bytes 300000 1 > "$s/random.wmf"
{ for period in 4070 4078 4079 4095 4096 4097 5000; do
    block=$(random_bytes "$period" "$period" | base64 -w0)
    for _ in 1 2 3 4 5 6; do printf '%s' "$block" | base64 -d; done
  done; } > "$s/periods.drg"
{ for round in 1 2 3 4 5 6 7 8; do
    random_bytes 250000 $((round + 100)); text_lines 6000; head -c 150000 /dev/zero
    repeat_byte 20000 ' '; repeat_byte 30000 "$round"
  done; } > "$s/big.gpy"

names=()
for f in "$s"/*; do
  name=$(basename "$f")
  packed=${name%?}_
  names+=("$name")
  "$mkmedium" compress "$f" "$work/packed/$packed" >> "$work/mkmedium.log" 2>&1 || fail "mkmedium compress $name"
  msexpand < "$work/packed/$packed" > "$work/msexpand/$name" 2>> "$work/msexpand.log" || fail "msexpand $packed"
  cmp -s "$f" "$work/msexpand/$name" || fail "msexpand output differs for $name"
  "$mkmedium" expand "$work/packed/$packed" "$work/ours/$name" >> "$work/mkmedium.log" 2>&1 || fail "mkmedium expand $packed"
  cmp -s "$f" "$work/ours/$name" || fail "mkmedium expand output differs for $name"
done

windows_path() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }
if [ "$own_prefix" = 1 ] && [ ! -d "$WINEPREFIX" ]; then
  timeout 300 wineboot -i > "$work/wineboot.log" 2>&1
  timeout 120 wineserver -w
fi
[ -e "$WINEPREFIX/dosdevices/z:" ] || skip "the Wine prefix $WINEPREFIX has no Z: drive"

pairs=()
for name in "${names[@]}"; do pairs+=("${name%?}_" "$name"); done
timeout 300 wine "$helper" expand "$(windows_path "$work/packed")" "$(windows_path "$work/lz")" \
  "$(windows_path "$work/ver")" "${pairs[@]}" > "$work/wine_expand.log" 2>&1 || fail "wine_expand expand (see $work/wine_expand.log)"
for name in "${names[@]}"; do
  cmp -s "$s/$name" "$work/lz/$name" || fail "LZCopy output differs for $name"
  cmp -s "$s/$name" "$work/ver/$name" || fail "VerInstallFileW output differs for $name"
done

# A medium's language file: Cyrillic and Western text in UTF-8 as the template holds it. The builder
# takes only complete language files, so the project's own template is the base, with two texts of the
# test's own added to its [message] section (a key the program does not use is only a warning).
m=$work/medium-in
template=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../medium/template" && pwd)
mkdir -p "$m/new/data/powders" "$m/bin"
cp -r "$template" "$m/template"
printf 'resOK=Готово\r\nresTITLE=Обновление Kestroval\r\n' >> "$m/template/kupdata.rus"
printf 'resOK=Prüfung abgeschlossen\r\n' >> "$m/template/kupdata.ger"
printf 'MZ' > "$m/bin/KUPDATE.EXE"
printf 'MZ' > "$m/bin/KUSUPP.DLL"
cp "$s/tiny.vol" "$m/new/data/powders/n140.pro"
"$mkmedium" --template "$m/template" --data "$m/new" --exe "$m/bin/KUPDATE.EXE" --dll "$m/bin/KUSUPP.DLL" \
  --out "$work/medium" >> "$work/mkmedium.log" 2>&1 || fail "mkmedium medium build"
check_profile() {
  local file=$1 key=$2 expected=$3
  rm -f "$work/profile.out"
  timeout 120 wine "$helper" profile "$(windows_path "$work/medium/$file")" message "$key" \
    "$(windows_path "$work/profile.out")" >> "$work/wine_expand.log" 2>&1 || fail "wine_expand profile $file $key"
  [ "$(cat "$work/profile.out" 2>/dev/null)" = "$expected" ] ||
    fail "$file $key read as '$(cat "$work/profile.out" 2>/dev/null)', expected '$expected'"
}
check_profile kupdata.rus resOK 'Готово'
check_profile kupdata.rus resTITLE 'Обновление Kestroval'
check_profile kupdata.ger resOK 'Prüfung abgeschlossen'

if [ "$own_prefix" = 1 ]; then timeout 60 wineserver -k 2>/dev/null; fi

for name in "${names[@]}"; do
  printf '  %-12s %9d -> %9d bytes\n' "$name" "$(stat -c %s "$s/$name")" "$(stat -c %s "$work/packed/${name%?}_")"
done
if [ "$failures" -ne 0 ]; then
  echo "$failures round-trip checks failed; files kept in $work"
  exit 1
fi
echo "all ${#names[@]} samples expand byte-identically with msexpand, mkmedium expand, LZCopy and VerInstallFileW;"
echo "the medium's language files read back correctly through GetPrivateProfileStringW"
