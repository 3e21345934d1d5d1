#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks (in the build of the program and the tests), runs
# each on its generated shop (a catalogue of 50,000 products, a busy shop of 300,000 sales, vaults
# of 100 MB and 580 MB) and prints every benchmark beside its bound from bench/bounds.json. Exits 1 when one is over its bound.
# Takes a quarter of an hour or more on two cores; pass benchmark names to run only those programs
# (for example: scripts/bench.sh bench_selling bench_purchases). With --five-years first, the busy
# shop is five busy years instead (1.5 million sales, an image of about 3 GB; generating it takes a
# while the first time, then it is kept under QASIROLA_BENCH_CACHE when set).
set -euo pipefail
if [ "${1:-}" = "--five-years" ]; then
  export QASIROLA_BENCH_YEARS=5
  shift
fi
cd "$(dirname "$0")/.."
scripts/install-deps.sh

dir=build
cmake -S . -B "$dir" -G Ninja -DQASIROLA_BENCH=ON >/dev/null
programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
  programs=(bench_catalog bench_selling bench_purchases bench_cash_book bench_reports bench_journal bench_engine bench_import)
fi
cmake --build "$dir" -j "$(nproc)" --target bench_report "${programs[@]}"

results="$dir/results"
rm -rf "$results"
mkdir -p "$results"
for program in "${programs[@]}"; do
  echo "== $program"
  "$dir/bench/$program" --benchmark_out="$results/$program.json" --benchmark_out_format=json
done

echo "== Every benchmark beside its bound"
"$dir/bench/bench_report" bench/bounds.json "$results"/*.json
