# What bench/magic_star.sh and bench/srif_lower.sh share: a scratch system
# for kavro-srif under $work, the call binkd would hand it, and the timed
# rounds of the floor against kavro-srif. Sourced, not run; the sourcing
# script defines floor_run and srif_run.

# The keywords every bench system has; the script adds its areas.
config_head() {
    echo "index $work/bbs/maxfiles.idx"
    echo "areas $work/bbs/area.dat"
    echo "catalogues $work/bbs/cat"
    echo "log $work/kavro.log"
    echo "priv NORMAL"
    echo "address 2:250/10"
    echo "filelimit 5"
    echo "packets $work/pkt"
}

# The SRIF of an unprotected call whose request list is $work/in/call.req.
write_call_srf() {
    cat > "$work/call.srf" <<SRIF
Sysop Bench Caller
AKA 2:5020/1@fidonet
Baud 115200
Time -1
RequestList $work/in/call.req
ResponseList $work/out/call.rsp
RemoteStatus UNPROTECTED
SystemStatus LISTED
SRIF
}

now() { date +%s.%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# $1 rounds of floor_run then srif_run, each timed; the medians land in
# $floor and $srif.
time_rounds() {
    : > "$work/floor.times"
    : > "$work/srif.times"
    i=0
    while [ "$i" -lt "$1" ]; do
        rm -f "$work"/pkt/*
        t0=$(now)
        floor_run
        t1=$(now)
        srif_run
        t2=$(now)
        echo "$t1 - $t0" | bc >> "$work/floor.times"
        echo "$t2 - $t1" | bc >> "$work/srif.times"
        i=$((i + 1))
    done
    floor=$(median < "$work/floor.times")
    srif=$(median < "$work/srif.times")
}

print_medians() {
    echo "median find -printf: $floor s"
    echo "median kavro-srif:   $srif s  ($(echo "scale=2; $srif / $floor" | bc) x the floor)"
}
