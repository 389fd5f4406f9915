# Sourced by the cost scripts: what a process tree costs, read from /proc.

ticks=$(getconf CLK_TCK)

# At exit: ends the processes the script started (sender, nulva, widget, host: those it has)
# and removes its work folder.
cleanup() {
    local pid
    for pid in "${sender:-}" "${nulva:-}" "${widget:-}" "${host:-}"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}

# The process and all its descendants.
tree() {
    ps -e -o pid=,ppid= | awk -v root="$1" '
        { parent[$1] = $2 }
        END {
            keep[root] = 1; changed = 1
            while (changed) { changed = 0; for (p in parent) if (!(p in keep) && (parent[p] in keep)) { keep[p] = 1; changed = 1 } }
            for (p in keep) print p
        }'
}

# utime + stime of the tree in clock ticks (fields 14 and 15; the name field may hold spaces).
cpu_ticks() {
    for p in $(tree "$1"); do sed 's/^.*) //' "/proc/$p/stat" 2>/dev/null || true; done | awk '{ s += $12 + $13 } END { print s + 0 }'
}

# CPU time of every thread of the tree in nanoseconds (the first field of each thread's schedstat),
# finer than the clock ticks of /proc/PID/stat. A thread that ends takes its time with it.
cpu_ns() {
    for p in $(tree "$1"); do cat /proc/"$p"/task/*/schedstat 2>/dev/null || true; done | awk '{ s += $1 } END { printf "%.0f\n", s }'
}

# Voluntary + involuntary context switches of every thread of the tree.
switches() {
    for p in $(tree "$1"); do cat /proc/"$p"/task/*/status 2>/dev/null || true; done \
        | awk '/^voluntary_ctxt_switches|^nonvoluntary_ctxt_switches/ { s += $2 } END { print s + 0 }'
}

# Proportional memory of one process, in kB.
pss_kb() {
    awk '/^Pss:/ { print $2 }' "/proc/$1/smaps_rollup"
}

# What each mapped file adds to the process's PSS, in MB, largest first; anonymous memory (heap,
# stacks, unnamed mappings) as one line.
pss_by_mapping() {
    awk '
        /^[0-9a-f]+-[0-9a-f]+ / { name = (NF >= 6 && $6 ~ /^\//) ? $6 : "anonymous"; sub(/.*\//, "", name) }
        /^Pss:/ { kb[name] += $2 }
        END { for (n in kb) if (kb[n] >= 100) printf "%8.2f  %s\n", kb[n] / 1024, n }
    ' "/proc/$1/smaps" | sort -rg
}

# start_tray_host BUILD LOG: the tests' tray host (app_tray_host, a StatusNotifierWatcher) in the
# background, once it is ready; sets host.
start_tray_host() {
    "$1/tests/app/tray/app_tray_host" >"$2" 2>&1 &
    host=$!
    tries=0
    until grep -q '^ready' "$2" 2>/dev/null; do
        tries=$((tries + 1))
        [ "$tries" -lt 200 ] || { echo "$(basename "$0"): the tray host did not start" >&2; cat "$2" >&2; exit 1; }
        sleep 0.05
    done
}

# seed_onboarded FOLDER: fresh XDG folders and home below FOLDER, onboarding done and calibrated
# to the recordings' upright pose.
seed_onboarded() {
    mkdir -p "$1/config/studio.quorvale.Nulva" "$1/data" "$1/home" "$1/run"
    chmod 700 "$1/run"
    table=$(printf '%s' '{"-":{"pitch":-4.4,"roll":0.0,"date":800000000.0}}' | base64 -w0)
    cat >"$1/config/studio.quorvale.Nulva/defaults.json" <<JSON
{"nulva.onboardingCompleted": true,
 "nulva.calibration.devices": {"\$data": "$table"},
 "nulva.calibration.lastDevice": "-"}
JSON
}
