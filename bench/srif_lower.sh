#!/bin/sh
# kavro-srif on a Unix file base: one folder of N files with lower-case
# names, indexed by kavro-index, answering one request list, against the
# floor of `find FOLDER -printf` (listing and stat-ing the folder in a fresh
# process). Runs alternate, floor and kavro-srif; the medians are printed.
#
#   bench/srif_lower.sh BUILD_DIR [FILES] [RUNS] [REQUEST] [COPIES] [FOLDERS]
#
# FILES (default 20000) files in FOLDERS folders (default 1), RUNS timed
# runs (default 7), the request list: COPIES (default 1) lines of REQUEST
# (default "*"), or with REQUEST "@names" COPIES different names of the base
# spread evenly over it; the configuration has `filelimit 5`. The base is
# built in a scratch folder that is removed at the end (KEEP=1 keeps it).
set -eu

build=$(cd "$1" && pwd)
files=${2:-20000}
runs=${3:-7}
request=${4:-*}
copies=${5:-1}
folders=${6:-1}

work=$(mktemp -d "${TMPDIR:-/tmp}/kavro-srif-bench-XXXXXX")
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT
mkdir -p "$work/files" "$work/bbs/cat" "$work/in" "$work/out" "$work/pkt"

# The folders and their files: lower-case 8.3 names, empty files.
awk -v n="$files" -v d="$folders" -v root="$work/files" 'BEGIN {
    for (f = 0; f < d; f++) system("mkdir -p " root sprintf("/area%03d", f));
    for (i = 0; i < n; i++) printf "%s/area%03d/f%07d.zip\n", root, i % d, i;
}' | xargs touch

{
    echo "index $work/bbs/maxfiles.idx"
    echo "areas $work/bbs/area.dat"
    echo "catalogues $work/bbs/cat"
    echo "log $work/kavro.log"
    echo "priv NORMAL"
    echo "address 2:250/10"
    echo "filelimit 5"
    echo "packets $work/pkt"
    f=0
    while [ "$f" -lt "$folders" ]; do
        printf 'filearea %d %s/files/area%03d NORMAL\n' "$f" "$work" "$f"
        f=$((f + 1))
    done
} > "$work/kavro.cfg"
"$build/kavro-index" -C "$work/kavro.cfg" > /dev/null

awk -v n="$copies" -v r="$request" -v files="$files" 'BEGIN {
    for (i = 0; i < n; i++) {
        if (r == "@names") printf "F%07d.ZIP\r\n", int(i * files / n); else printf "%s\r\n", r
    }
}' > "$work/in/call.req"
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
find "$work/files" -type f -printf '%s %T@\n' > /dev/null
status=0
/usr/bin/time -o "$work/peak" -f %M "$build/kavro-srif" -C "$work/kavro.cfg" "$work/call.srf" \
    > /dev/null 2>&1 || status=$?
peak=$(tail -n 1 "$work/peak")
: > "$work/floor.times"
: > "$work/srif.times"
i=0
while [ "$i" -lt "$runs" ]; do
    rm -f "$work"/pkt/*
    t0=$(now)
    find "$work/files" -type f -printf '%s %T@\n' > /dev/null
    t1=$(now)
    "$build/kavro-srif" -C "$work/kavro.cfg" "$work/call.srf" || true
    t2=$(now)
    echo "$t1 - $t0" | bc >> "$work/floor.times"
    echo "$t2 - $t1" | bc >> "$work/srif.times"
    i=$((i + 1))
done

floor=$(median < "$work/floor.times")
srif=$(median < "$work/srif.times")
echo "files $files in $folders folders, $copies x '$request', filelimit 5, $runs runs interleaved"
echo "sent: $(grep -c '^+' "$work/out/call.rsp" || true) files; exit status $status"
echo "peak memory of kavro-srif: $peak KiB"
echo "median find -printf: $floor s"
echo "median kavro-srif:   $srif s  ($(echo "scale=2; $srif / $floor" | bc) x the floor)"
