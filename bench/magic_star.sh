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
. "$(dirname "$0")/srif_bench_common.sh"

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
    config_head
    echo "filearea 0 $work/files/area NORMAL"
    awk -v m="$magic" -v root="$work/lists" 'BEGIN {
        for (k = 0; k < m; k++) printf "magic LIST%02d %s/F%04d9*.ZIP\n", k, root, k;
    }'
} > "$work/kavro.cfg"
"$build/kavro-index" -C "$work/kavro.cfg" > /dev/null

printf '*\r\n' > "$work/in/call.req"
write_call_srf

# One untimed round warms the page cache.
find "$work/lists" -printf '%s %T@\n' > /dev/null
"$build/kavro-srif" -C "$work/kavro.cfg" "$work/call.srf" > /dev/null 2>&1 || true
floor_run() { taskset -c 0 find "$work/lists" -printf '%s %T@\n' > /dev/null; }
srif_run() {
    taskset -c 0 "$build/kavro-srif" -C "$work/kavro.cfg" "$work/call.srf" > /dev/null 2>&1 || true
}
time_rounds "$runs"

echo "$magic magic lines on one folder of $files files, '*', $runs runs interleaved, pinned"
echo "files listed for binkd by the last run: $(grep -c "^+" "$work/out/call.rsp" || true)"
print_medians
