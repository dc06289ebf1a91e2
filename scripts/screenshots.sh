#!/usr/bin/env bash
# Walks through KUpdate under Xvfb inside a Wine virtual desktop (so that title bars are drawn) and
# saves a PNG of every window the walk reaches, one folder per walk:
#   OUTDIR/welcome_exit/001-language-dialog.png, 002-welcome.png, 003-exit-question.png, 004-message-I.png
#   OUTDIR/setup_without_title/..., OUTDIR/lang_missing_ger/..., OUTDIR/no_language_file/...
#
#   scripts/screenshots.sh OUTDIR [run-scenario options, e.g. --bin DIR or --exe PATH --template DIR]
#
# Each walk is a row of tests/e2e/scenarios.txt run by tests/e2e/run-scenario.sh with --desktop and
# --screenshots; the scenario names its snap points. Exit status 1 when a walk fails or takes no picture.
set -u -o pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
RUNNER=$HERE/../tests/e2e/run-scenario.sh
# The walks, in the order a user meets their windows.
# KU_SCREENSHOT_WALKS names other rows instead, e.g. the whole runs of every language at 96 and 144 dpi
# (KUPDATE.EXE only; the stand-in plays only the first screens):
#   KU_SCREENSHOT_WALKS="$(echo texts_fit_{eng,ger,fra,rus}{,_144dpi})" scripts/screenshots.sh OUT --bin BUILD/bin
if [ -n "${KU_SCREENSHOT_WALKS:-}" ]; then
    read -r -a WALKS <<<"$KU_SCREENSHOT_WALKS"
else
    WALKS=(welcome_exit setup_without_title lang_missing_ger no_language_file)
fi

[ $# -ge 1 ] || { echo "usage: screenshots.sh OUTDIR [run-scenario options]" >&2; exit 2; }
OUTDIR=$1
shift
mkdir -p "$OUTDIR"
OUTDIR=$(cd "$OUTDIR" && pwd)

failed=0
for walk in "${WALKS[@]}"; do
    rm -rf "${OUTDIR:?}/$walk"
    mkdir -p "$OUTDIR/$walk"
    if ! bash "$RUNNER" "$walk" --desktop --screenshots "$OUTDIR/$walk" --out "$OUTDIR/$walk/log" "$@" \
        >"$OUTDIR/$walk/run.log" 2>&1; then
        echo "screenshots: walk $walk failed, see $OUTDIR/$walk/run.log" >&2
        failed=1
    fi
    shots=$(find "$OUTDIR/$walk" -maxdepth 1 -name '*.png' -size +0 | sort)
    if [ -z "$shots" ]; then
        echo "screenshots: walk $walk took no picture" >&2
        failed=1
        continue
    fi
    for shot in $shots; do
        echo "$walk/$(basename "$shot")"
    done
done
exit $failed
