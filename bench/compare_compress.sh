#!/usr/bin/env bash
# Times the graphics file's decoder (lzw_decode, a whole process reading the
# stream and writing to /dev/null) against `compress -d` on the same data:
# several megabytes of text-like bytes without 0x90, packed by
# `compress -b 12`. Usage: bench/compare_compress.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-20}
decoder="$build/bench/lzw_decode"
command -v compress >/dev/null || { echo "compress is missing (Debian package ncompress)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work/plain" <<'PY'
import sys
words = [b"door ", b"wall ", b"torch ", b"the ", b"party ", b"moves ", b"north ", b"and ",
         b"level ", b"stairs ", b"monster ", b"key ", b"gold ", b"\n"]
x = 1
out = bytearray()
while len(out) < 8 * 1024 * 1024:
    x = (x * 1103515245 + 12345) & 0xffffffff
    out += words[(x >> 16) % len(words)]
    if (x >> 8) & 15 == 0:
        out += str(x % 1000).encode()
open(sys.argv[1], "wb").write(bytes(out[: 8 * 1024 * 1024]))
PY
compress -b 12 -c "$work/plain" > "$work/plain.Z"
tail -c +4 "$work/plain.Z" > "$work/plain.lzw"
"$decoder" "$work/plain.lzw" | cmp - "$work/plain"
compress -d -c "$work/plain.Z" | cmp - "$work/plain"

time_runs() {
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; ++i)); do "$@" > /dev/null; done
  end=$(date +%s%N)
  echo $(((end - start) / runs / 1000))
}
ours=$(time_runs "$decoder" "$work/plain.lzw")
theirs=$(time_runs compress -d -c "$work/plain.Z")
echo "input $(stat -c %s "$work/plain") bytes, stream $(stat -c %s "$work/plain.lzw") bytes, $runs runs each"
echo "lzw_decode:  $ours us a run"
echo "compress -d: $theirs us a run"
python3 -c "print('ratio (compress -d / lzw_decode): %.2f' % ($theirs / $ours))"
