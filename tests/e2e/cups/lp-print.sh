#!/usr/bin/env bash
# The private server prints: an A4 PDF handed to `lp` comes out of the queue as one Letter PDF (612 x 792
# points, the queue's paper) in the queue's output folder within 30 seconds.
#   lp-print.sh DIR QUEUE INPUT.pdf     (the server started by cups-server.sh start DIR QUEUE)
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 DIR QUEUE INPUT.pdf" >&2; exit 2; }
dir=$1 queue=$2 input=$3
here=$(dirname "$0")
"$here/cups-server.sh" check || exit $?
[ -S "$dir/cups.sock" ] || { echo "no server at $dir/cups.sock: did the fixture start it?" >&2; exit 1; }

export CUPS_SERVER="$dir/cups.sock"
rm -f "$dir"/out/*
lp -d "$queue" -t lp-print "$input"

# Done when the queue holds no job any more and a PDF is there.
shopt -s nullglob
for _ in $(seq 60); do
  pdfs=("$dir"/out/*.pdf)
  if [ ${#pdfs[@]} -gt 0 ] && [ -z "$(lpstat -o "$queue")" ]; then break; fi
  sleep 0.5
done
pdfs=("$dir"/out/*.pdf)
if [ ${#pdfs[@]} -ne 1 ]; then
  echo "expected one PDF in $dir/out, found ${#pdfs[@]}" >&2
  ls -la "$dir/out" >&2
  tail -n 20 "$dir/log/error_log" >&2 || true
  exit 1
fi
info=$(pdfinfo "${pdfs[0]}")
pages=$(sed -n 's/^Pages: *//p' <<<"$info")
size=$(sed -n 's/^Page size: *\([0-9.]* x [0-9.]*\) pts.*/\1/p' <<<"$info")
echo "${pdfs[0]}: $pages page(s), $size points"
[ "$pages" = 1 ] || { echo "expected 1 page" >&2; exit 1; }
[ "$size" = "612 x 792" ] || { echo "expected 612 x 792 points" >&2; exit 1; }
