#!/bin/sh
# kavro-srif answering "*" on a system with MAGIC magic lines (default 32)
# on one folder of N files (default 100000, lower-case names), against the
# floor of one `find FOLDER -printf` of that folder (listing and stat-ing it
# in a fresh process). Each magic line's pattern matches 100 of the files.
# Runs alternate, floor and kavro-srif, pinned to processor 0; the medians
# are printed.
#
#   bench/magic_star.sh BUILD_DIR [FILES] [RUNS] [MAGIC]
#
# The data is built in a scratch folder that is removed at the end (KEEP=1
# keeps it).
set -eu

build=$(cd "$1" && pwd)
files=${2:-100000}
runs=${3:-7}
magic=${4:-32}

work=$(mktemp -d "${TMPDIR:-/tmp}/kavro-magic-bench-XXXXXX")
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists" "$work/files/area" "$work/bbs/cat" "$work/in" "$work/out" "$work/pkt"

awk -v n="$files" -v root="$work/lists" 'BEGIN {
    for (i = 0; i < n; i++) printf "%s/f%07d.zip\n", root, i;
}' | xargs touch
touch "$work/files/area/only.zip"

{
    echo "index $work/bbs/maxfiles.idx"
    echo "areas $work/bbs/area.dat"
    echo "catalogues $work/bbs/cat"
    echo "log $work/kavro.log"
    echo "priv NORMAL"
    echo "address 2:250/10"
    echo "filelimit 5"
    echo "packets $work/pkt"
    echo "filearea 0 $work/files/area NORMAL"
    awk -v m="$magic" -v root="$work/lists" 'BEGIN {
        for (k = 0; k < m; k++) printf "magic LIST%02d %s/F%04d9*.ZIP\n", k, root, k;
    }'
} > "$work/kavro.cfg"
"$build/kavro-index" -C "$work/kavro.cfg" > /dev/null

printf '*\r\n' > "$work/in/call.req"
cat > "$work/call.srf" <<EOF
Sysop Bench Caller
AKA 2:5020/1@fidonet
Baud 115200
Time -1
RequestList $work/in/call.req
ResponseList $work/out/call.rsp
RemoteStatus UNPROTECTED
SystemStatus LISTED
EOF

now() { date +%s.%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One untimed round warms the page cache.
find "$work/lists" -printf '%s %T@\n' > /dev/null
"$build/kavro-srif" -C "$work/kavro.cfg" "$work/call.srf" > /dev/null 2>&1 || true
: > "$work/floor.times"
: > "$work/srif.times"
i=0
while [ "$i" -lt "$runs" ]; do
    rm -f "$work"/pkt/*
    t0=$(now)
    taskset -c 0 find "$work/lists" -printf '%s %T@\n' > /dev/null
    t1=$(now)
    taskset -c 0 "$build/kavro-srif" -C "$work/kavro.cfg" "$work/call.srf" > /dev/null 2>&1 || true
    t2=$(now)
    echo "$t1 - $t0" | bc >> "$work/floor.times"
    echo "$t2 - $t1" | bc >> "$work/srif.times"
    i=$((i + 1))
done

floor=$(median < "$work/floor.times")
srif=$(median < "$work/srif.times")
echo "$magic magic lines on one folder of $files files, '*', $runs runs interleaved, pinned"
echo "files listed for binkd by the last run: $(grep -c "^+" "$work/out/call.rsp" || true)"
echo "median find -printf: $floor s"
echo "median kavro-srif:   $srif s  ($(echo "scale=2; $srif / $floor" | bc) x the floor)"
