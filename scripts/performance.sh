#!/usr/bin/env bash
# Prints the table of speed figures in README ("Performance"): processor_benchmarks pinned to one
# core, three rounds of five repetitions, the fastest of all fifteen for each figure. With --peers,
# the table of Velmora against other reverbs instead: peer_benchmarks pinned to one core.
#   ./scripts/performance.sh [--peers] [BUILD_DIR]      (after ./scripts/test.sh has built the benchmarks)
set -euo pipefail

peers=false
if [ "${1:-}" = --peers ]; then
    peers=true
    shift
fi
build_dir=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build}
benchmarks=$build_dir/benchmarks/processor_benchmarks

if $peers; then
    exec taskset -c 1 "$build_dir/benchmarks/peer_benchmarks"
fi

for round in 1 2 3; do
    taskset -c 1 "$benchmarks" --benchmark_filter='processBlock|silenceAfterBurst' --benchmark_repetitions=5 2>/dev/null
done | awk '
    # One figure per run: the realTime counter, audio seconds per CPU second ("8.6k" is 8600).
    $1 ~ /^(processBlock|silenceAfterBurst)\// && $1 !~ /_(mean|median|stddev|cv)$/ {
        for (i = 2; i <= NF; ++i)
            if ($i ~ /^realTime=/) {
                value = substr($i, 10)
                sub(/\/s$/, "", value)
                scale = value ~ /k$/ ? 1000 : (value ~ /M$/ ? 1000000 : 1)
                sub(/[kM]$/, "", value)
                value *= scale
                if (value > best[$1]) best[$1] = value
            }
    }
    function figure(name, rate) {
        return name ~ /^silenceAfterBurst/ ? best["silenceAfterBurst/rate:" rate] : best["processBlock/setup:" name "/rate:" rate]
    }
    function row(label, name, compare,    line, r, rate, value, base) {
        line = "| " label
        for (r = 1; r <= 3; ++r) {
            rate = rates[r]
            value = figure(name, rate)
            base = figure(0, rate)
            line = line sprintf(" | %.0f×", value)
            if (compare == "times") line = line sprintf(" (%.2f× the cost)", base / value)
            if (compare == "extra") line = line sprintf(" (%+.0f %%)", (base / value - 1) * 100)
            if (compare == "share") line = line sprintf(" (%.1f %% of the cost)", base / value * 100)
        }
        print line " |"
    }
    END {
        split("44100 48000 96000", rates, " ")
        print "| times real time | 44.1 kHz | 48 kHz | 96 kHz |"
        print "|---|---|---|---|"
        row("default: one machine, Reverb", 0, "")
        row("DUAL in series", 1, "times")
        row("every extra: Pre+, duck, both cuts, width", 2, "extra")
        row("silence, the machine asleep", 3, "share")
        row("20 s of silence after 1 s of noise", "silenceAfterBurst", "share")
    }'
