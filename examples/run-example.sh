#!/usr/bin/env bash
# Runs the built converter on a copy of the bundled transfer log, as a BBS would after a
# ZMODEM transfer on node 1 (Z: a file the caller uploaded, z: one the caller downloaded; L:
# a transfer cut short by a lost carrier, recorded as an error), cutting
# speeds above 6000 cps down to 3000. Builds nothing: pass the build directory (default
# ../build). The output files stay in examples/out.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
program=$build/converter/vortalix
viewer=$build/tools/pcetrans/pcetrans
if [ ! -x "$program" ]; then
  echo "run-example.sh: no converter at $program; build the vortalix target first" >&2
  exit 1
fi

out=$here/out
rm -rf "$out"
mkdir -p "$out/BBS"
cp "$here/DSZ1.LOG" "$out/DSZ1.LOG"

echo "== vortalix 1 Z z 6000 3000   (DSZLOG=$out/DSZ1.LOG, PCEXPRESS=$out/BBS)"
status=0
(cd "$out" && env DSZLOG="$out/DSZ1.LOG" PCEXPRESS="$out/BBS" PCSIM_CLOCK="${PCSIM_CLOCK:-1996-03-02 09:05:07}" \
   "$program" 1 Z z 6000 3000) || status=$?
echo "== exit level $status"
if [ -e "$out/DSZ1.LOG" ]; then
  echo "== the log is still there: $out/DSZ1.LOG"
else
  echo "== the log copy was deleted, as after every complete run"
fi

records=$out/BBS/PCETRANS.1
[ -e "$records" ] || { echo "== no record file"; exit "$status"; }
echo "== $records: $(wc -c <"$records") bytes"
if [ -x "$viewer" ]; then
  "$viewer" "$records"
else
  od -A d -t x1 "$records"
fi
exit "$status"
