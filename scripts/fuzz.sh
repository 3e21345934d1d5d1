#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer) in
# build-fuzz and runs one target, or all of them one after the other, then merges what the run
# found into the target's corpus under fuzz/corpus/.
#
#   scripts/fuzz.sh [target|all] [seconds|Nruns]
#
# The second argument is the time per target in seconds (default 60), or a number of executions
# written with a trailing "runs" (e.g. 10000000runs). One process at a time; extra libFuzzer options
# go in FUZZ_FLAGS. The normal test run replays every corpus without clang (label fuzz-replay).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

# Debian 12: clang 14 and its runtime, which holds libFuzzer.
need=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

TARGETS=(vault_reader backup_restore journal_verify code_candidates amount_parser bridge_request platform_answers)
target=${1:-all}
budget=${2:-60}
if [ "$target" = all ]; then
  selected=("${TARGETS[@]}")
else
  selected=("$target")
fi

launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQASIROLA_FUZZ=ON -DQASIROLA_TESTS=OFF -DQASIROLA_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=None "-DCMAKE_CXX_FLAGS=-O1 -gline-tables-only" "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${selected[@]/%/_fuzz}"

if [[ $budget == *runs ]]; then
  limit=(-runs="${budget%runs}")
else
  limit=(-max_total_time="$budget")
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for t in "${selected[@]}"; do
  corpus=fuzz/corpus/$t
  work=build-fuzz/corpus/$t
  mkdir -p "$work" build-fuzz/artifacts
  dict=()
  [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
  echo "== $t"
  # New inputs go to the scratch folder; the kept corpus is only read.
  build-fuzz/fuzz/"${t}_fuzz" "$work" "$corpus" "${limit[@]}" "${dict[@]}" -timeout=25 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/"$t"- ${FUZZ_FLAGS:-}
  # Keep only what adds coverage, in the tree.
  build-fuzz/fuzz/"${t}_fuzz" -merge=1 "$corpus" "$work" "${dict[@]}" >/dev/null 2>&1
done
