#!/usr/bin/env bash
# Idle CPU of the editor: the real executable in a window under a private X server, left alone, with a
# small image and with a 2000 x 2000 x 9 image open, in the default window and in one as large as the
# desktop. Prints the CPU time the process used over 10 s as a percentage of one core, and the resident
# memory with the big image (per cell of its layers).
# Usage: bench/idle-cpu.sh [path/to/velmora]   (default: build/velmora)
set -euo pipefail
exe=$(realpath "${1:-build/velmora}")
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'kill "${app:-0}" "${xvfb:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r "$root/data" "$root/vok" "$work/"
mkdir -p "$work/images"
# Xvfb picks a free display itself and writes its number to a descriptor: no clash with another server.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
display=:$(head -n 1 "$work/display")
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
measure() {
    (cd "$work" && DISPLAY=$display exec "$exe" "-basedir:$work/" "$@" >/dev/null 2>&1) &
    app=$!
    sleep 5
    local t0 t1
    t0=$(ticks "$app")
    sleep 10
    t1=$(ticks "$app")
    local hz
    hz=$(getconf CLK_TCK)
    echo "idle CPU: $(echo "scale=2; ($t1 - $t0) * 100 / ($hz * 10)" | bc)% of one core, RSS $(awk '/VmRSS/ {print $2}' "/proc/$app/status") kB"
    kill "$app"
    wait "$app" 2>/dev/null || true
}
echo "small image:"
measure
# 9 layers of 2000 x 2000 cells, written as the native format (a gzip stream of 10-byte cell records).
python3 - "$work/images/big.vl" <<'PY'
import gzip, struct, sys
w = h = 2000
cell = struct.pack('<i', 65) + bytes([200, 100, 0, 0, 0, 40])
with gzip.open(sys.argv[1], 'wb', compresslevel=1) as f:
    f.write(struct.pack('<ii', -1, 9))
    column = cell * h
    for _ in range(9):
        f.write(struct.pack('<ii', w, h))
        for _ in range(w):
            f.write(column)
PY
echo "2000 x 2000 x 9 image open (36,000,000 cells):"
measure -open:big.vl
# The same image in a window as large as the desktop (what a maximised window keeps in Velmora.cfg).
printf 'canvasWidth=222\ncanvasHeight=67\nnewsUpdates=0\n' > "$work/Velmora.cfg"
echo "2000 x 2000 x 9 image open in a 1920 x 1080 window:"
measure -open:big.vl
