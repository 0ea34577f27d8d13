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
. "$(dirname "$0")/srif_bench_common.sh"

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
    config_head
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
write_call_srf

# One untimed round warms the page cache.
find "$work/files" -type f -printf '%s %T@\n' > /dev/null
status=0
/usr/bin/time -o "$work/peak" -f %M "$build/kavro-srif" -C "$work/kavro.cfg" "$work/call.srf" \
    > /dev/null 2>&1 || status=$?
peak=$(tail -n 1 "$work/peak")
floor_run() { find "$work/files" -type f -printf '%s %T@\n' > /dev/null; }
srif_run() { "$build/kavro-srif" -C "$work/kavro.cfg" "$work/call.srf" || true; }
time_rounds "$runs"

echo "files $files in $folders folders, $copies x '$request', filelimit 5, $runs runs interleaved"
echo "sent: $(grep -c '^+' "$work/out/call.rsp" || true) files; exit status $status"
echo "peak memory of kavro-srif: $peak KiB"
print_medians
