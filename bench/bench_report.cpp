// Prints every benchmark run beside its bound: bench_report BOUNDS.json RESULT.json...
// Each RESULT is Google Benchmark's JSON output. Exits 1 when a run is over its bound.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

Json readJson(const char* path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(std::string("cannot read ") + path);
  return Json::parse(in);
}

bool named(const Json& run, const std::string& prefix) {
  const auto name = run.at("name").get<std::string>();
  return name.compare(0, prefix.size(), prefix) == 0 && (name.size() == prefix.size() || name[prefix.size()] == '/');
}

// The CPU time of the benchmark's thread, in milliseconds: a busy machine does not inflate it.
double milliseconds(const Json& run) {
  const auto unit = run.value("time_unit", "ns");
  const double time = run.at("cpu_time").get<double>();
  if (unit == "s") return time * 1e3;
  if (unit == "ms") return time;
  if (unit == "us") return time / 1e3;
  return time / 1e6;
}

// The run named exactly `name`, or the first whose name starts with it.
const Json* findRun(const std::vector<Json>& runs, const std::string& name) {
  for (const auto& run : runs) {
    if (named(run, name)) return &run;
  }
  return nullptr;
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, value >= 100 ? "%.0f" : "%.3g", value);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: bench_report BOUNDS.json RESULT.json...\n";
    return 2;
  }
  const auto bounds = readJson(argv[1]).at("bounds");
  std::vector<Json> runs;
  for (int i = 2; i < argc; ++i) {
    // Held by name: a range-for over a member of a temporary would read a destroyed document.
    const Json result = readJson(argv[i]);
    for (const auto& run : result.at("benchmarks")) {
      if (run.value("run_type", "iteration") == "iteration") runs.push_back(run);
    }
  }

  int over = 0;
  std::printf("%-52s %-44s %12s %10s  %s\n", "benchmark", "measure", "measured", "bound", "");
  for (const auto& run : runs) {
    const auto name = run.at("name").get<std::string>();
    bool bounded = false;
    for (const auto& bound : bounds) {
      if (!named(run, bound.at("benchmark").get<std::string>())) continue;
      bounded = true;
      std::optional<double> measured;
      std::string measure;
      double limit = bound.value("max", 0.0);
      if (bound.contains("counter")) {
        measure = bound.at("counter").get<std::string>();
        if (run.contains(measure)) measured = run.at(measure).get<double>();
      } else if (bound.contains("per")) {
        const auto per = bound.at("per").get<std::string>();
        measure = "CPU time ÷ " + per;
        if (const auto* base = findRun(runs, per)) measured = milliseconds(run) / milliseconds(*base);
      } else {
        measure = "CPU time (ms)";
        limit = bound.at("max_ms").get<double>();
        measured = milliseconds(run);
      }
      const bool within = measured && *measured <= limit;
      if (!within) ++over;
      std::printf("%-52s %-44s %12s %10s  %s\n", name.c_str(), measure.c_str(),
                  measured ? number(*measured).c_str() : "missing", number(limit).c_str(), within ? "ok" : "OVER");
    }
    if (!bounded) {
      std::printf("%-52s %-44s %12s %10s  %s\n", name.c_str(), "CPU time (ms)", number(milliseconds(run)).c_str(), "—",
                  "baseline");
    }
  }
  return over == 0 ? 0 : 1;
}
