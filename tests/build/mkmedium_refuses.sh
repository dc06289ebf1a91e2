#!/usr/bin/env bash
# The real Linux builder on a vendor's data folder that no working medium can be made of: two names that
# are one under the platform's Unicode case rule (Калибр.vol beside калибр.vol), and a character Windows
# forbids in a name (Lauf 30".gun). Each build must fail with the message naming the file, and leave no
# medium directory behind, so that no customer can ever be sent such a medium.
#   mkmedium_refuses.sh MKMEDIUM TEMPLATE_DIR KUPDATE.EXE KUSUPP.DLL SCRATCH_DIR
set -uo pipefail
mkmedium=$1 template=$2 exe=$3 dll=$4 scratch=$5
if [ ! -x "$mkmedium" ]; then echo "SKIPPED: $mkmedium was not built"; exit 77; fi
rm -rf "$scratch" && mkdir -p "$scratch" && cd "$scratch" || exit 1

failed=0
# build NAME EXPECTED_STATUS EXPECTED_MESSAGE: builds data-NAME into medium-NAME.
build() {
  local name=$1 want_status=$2 want=$3 status
  "$mkmedium" --template "$template" --data "data-$name" --exe "$exe" --dll "$dll" --out "medium-$name" \
    >"$name.out" 2>"$name.err"
  status=$?
  if [ "$status" != "$want_status" ]; then
    echo "FAIL $name: the builder ended with $status, not $want_status"; cat "$name.out" "$name.err"; failed=1; return
  fi
  if [ -n "$want" ] && ! grep -qxF -- "$want" "$name.err"; then
    echo "FAIL $name: no line of the builder's errors reads"; echo "  $want"; echo "it said:"; cat "$name.err"; failed=1
  fi
  if [ "$want_status" != 0 ] && [ -e "medium-$name" ]; then
    echo "FAIL $name: the refused build left medium-$name"; failed=1
  fi
  [ "$want_status" = 0 ] || echo "ok $name: refused, nothing written"
}

# The same builder on a good data folder: the refusals below are the names', not the set-up's.
mkdir -p data-good/data/calibers && echo a >data-good/data/calibers/Калибр.vol
build good 0 ""
[ -f medium-good/data/calibers/Калибр.vo_ ] || { echo "FAIL good: no data/calibers/Калибр.vo_ on the medium"; failed=1; }

mkdir -p data-case/data/calibers && echo a >data-case/data/calibers/Калибр.vol && echo b >data-case/data/calibers/калибр.vol
build case 1 "mkmedium: error: data-case/data/calibers/Калибр.vol and data-case/data/calibers/калибр.vol would both be written as data/calibers/калибр.vo_ (names on the medium ignore letter case)"

mkdir -p data-quote/data/weapons && echo a >'data-quote/data/weapons/Lauf 30".gun'
build quote 1 'mkmedium: error: data-quote/data/weapons/Lauf 30".gun: a name with a character Windows does not allow in names ("Lauf 30".gun"); the update program refuses it on a medium'

cd / && rm -rf "$scratch"
[ $failed = 0 ] && echo "the builder refuses both media" && exit 0
exit 1
