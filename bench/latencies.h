/*
 * Gathers one wall-clock and one CPU sample for each start() and stop() pair, and report() then
 * turns them into median and 99th-percentile counters in microseconds, the CPU ones prefixed with
 * cpu_. Both calls of a pair must come from the same thread, because the CPU clock counts only the
 * calling thread's work.
 */
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

namespace qasirola::bench {

inline std::chrono::nanoseconds threadCpuTime() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// Per-operation percentiles next to Google Benchmark's mean: wall time, and the thread's CPU time,
// which other programs on a shared machine do not inflate.
class Latencies {
 public:
  void start() {
    wallStart_ = std::chrono::steady_clock::now();
    cpuStart_ = threadCpuTime();
  }
  void stop() {
    wall_.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - wallStart_).count());
    cpu_.push_back(std::chrono::duration<double, std::micro>(threadCpuTime() - cpuStart_).count());
  }
  void report(benchmark::State& state) {
    put(state, wall_, "");
    put(state, cpu_, "cpu_");
  }

 private:
  static void put(benchmark::State& state, std::vector<double>& samples, const std::string& prefix) {
    if (samples.empty()) return;
    std::sort(samples.begin(), samples.end());
    // Rounds the rank down without interpolating: with 10 samples p99 takes index 8 (0.99 * 9 =
    // 8.91), the second largest.
    auto at = [&](double q) { return samples[static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1))]; };
    state.counters[prefix + "p50_us"] = at(0.50);
    state.counters[prefix + "p99_us"] = at(0.99);
  }

  std::chrono::steady_clock::time_point wallStart_;
  std::chrono::nanoseconds cpuStart_{};
  std::vector<double> wall_, cpu_;
};

}  // namespace qasirola::bench
