// Saving and starting a large shop, each beside what this machine can do at best, measured in the
// same run:
//   save  = one AES-256-GCM pass over the image + writing, fsyncing and renaming the file;
//   start = reading the file + one AES-256-GCM pass.
// The shops (about 100 MB, a busy shop's year of about 580 MB, the same year with the stock
// movements of its sale lines, about 1 GB, and with QASIROLA_BENCH_YEARS=5 five busy years of about
// 3 GB) are generated once and kept under QASIROLA_BENCH_DIR
// (default: the temporary folder) for later runs.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/shop_generator.h"
#include "store/database.h"
#include "store/engine.h"
#include "store/settings.h"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>

namespace qasirola::bench {
namespace {

using namespace qasirola::store;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}
double ms(std::chrono::nanoseconds d) { return std::chrono::duration<double, std::milli>(d).count(); }
constexpr double kMB = 1e6;

// ---- memory -------------------------------------------------------------------------------------

// A line of /proc/self/status in kB.
long statusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
  }
  return -1;
}
double rssBytes() { return statusKb("VmRSS") * 1024.0; }
double peakBytes() { return statusKb("VmHWM") * 1024.0; }
// Sets the high-water mark back to the current resident size.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// ---- the machine's bounds -----------------------------------------------------------------------

EVP_CIPHER* aesGcm() {
  static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
  return cipher;
}

// One AES-256-GCM pass from `in` to `out` (both already in memory), as the vault does it.
void aesPass(const std::vector<std::uint8_t>& in, std::size_t size, std::vector<std::uint8_t>& out, bool decrypt) {
  static const unsigned char key[32] = {1};
  static const unsigned char iv[12] = {2};
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  const int ok = decrypt ? EVP_DecryptInit_ex2(ctx, aesGcm(), key, iv, nullptr)
                         : EVP_EncryptInit_ex2(ctx, aesGcm(), key, iv, nullptr);
  if (ok != 1) throw std::runtime_error("AES init");
  std::size_t done = 0;
  while (done < size) {
    const int chunk = static_cast<int>(std::min<std::size_t>(size - done, 1 << 30));
    int written = 0;
    const int rc = decrypt ? EVP_DecryptUpdate(ctx, out.data() + done, &written, in.data() + done, chunk)
                           : EVP_EncryptUpdate(ctx, out.data() + done, &written, in.data() + done, chunk);
    if (rc != 1) throw std::runtime_error("AES update");
    done += static_cast<std::size_t>(written);
  }
  EVP_CIPHER_CTX_free(ctx);
}

// Write + fsync + rename + fsync of the folder, the way the store writes a record.
void writeLikeTheStore(const fs::path& folder, const std::vector<std::uint8_t>& bytes, std::size_t size) {
  const auto temp = folder / ".bound.tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, bytes.data() + done, size - done);
    if (n <= 0) throw std::runtime_error("write");
    done += static_cast<std::size_t>(n);
  }
  ::fsync(fd);
  ::close(fd);
  ::rename(temp.c_str(), (folder / "bound.bin").c_str());
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  ::fsync(dir);
  ::close(dir);
}

void readInto(const fs::path& path, std::vector<std::uint8_t>& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

// The machine's best for the same sizes, with every buffer already touched so that nothing but the
// work itself is counted. Rounds run between the measured ones, so both see the same load on a
// shared machine.
class BoundProbe {
 public:
  BoundProbe(fs::path folder, std::size_t imageSize, fs::path vaultFile)
      : folder_(std::move(folder)),
        vaultFile_(std::move(vaultFile)),
        imageSize_(imageSize),
        a_(fs::file_size(vaultFile_), 0x5a),
        b_(a_.size(), 0) {}
  ~BoundProbe() { fs::remove(folder_ / "bound.bin"); }

  // One AES-GCM pass over the image, then written like the store writes a record.
  void saveRound() {
    const auto start = Clock::now();
    aesPass(a_, imageSize_, b_, false);
    aesPassMs.push_back(msSince(start));
    writeLikeTheStore(folder_, b_, imageSize_);
    saveMs.push_back(msSince(start));
  }
  // The vault file read, then one AES-GCM pass over it.
  void startRound() {
    const auto start = Clock::now();
    readInto(vaultFile_, a_);
    aesPass(a_, a_.size(), b_, true);
    startMs.push_back(msSince(start));
  }

  std::vector<double> aesPassMs, saveMs, startMs;

 private:
  fs::path folder_;
  fs::path vaultFile_;
  std::size_t imageSize_;
  std::vector<std::uint8_t> a_, b_;
};

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// ---- the generated shops ------------------------------------------------------------------------

struct BenchShop {
  fs::path folder;
  std::size_t imageBytes = 0;
};

fs::path benchRoot() {
  if (const char* dir = std::getenv("QASIROLA_BENCH_DIR")) return dir;
  return fs::temp_directory_path() / "qasirola-engine-bench";
}

// 580: a busy shop's year (300,000 sales) with the size of the reference shop measured before;
// 1000: the same year with a stock movement per sale line, as posting writes them.
// 3000: five busy years, run only when QASIROLA_BENCH_YEARS=5.
ShopShape shapeOf(int megabytes) {
  if (megabytes == 3000) return fiveYearShop();
  if (megabytes == 1000) return ShopShape{};
  if (megabytes == 580) {
    ShopShape year;
    year.saleMovements = false;
    return year;
  }
  return shopOfSize(static_cast<std::size_t>(megabytes));
}

// A data folder holding a shop of about `megabytes` MB (see shapeOf), with
// today's backup already made so that the measured starts are the ordinary ones of a day.
const BenchShop& benchShop(int megabytes) {
  static std::map<int, BenchShop> shops;
  if (auto it = shops.find(megabytes); it != shops.end()) return it->second;

  BenchShop shop{benchRoot() / ("shop-" + std::to_string(megabytes)), 0};
  auto store = std::make_shared<VaultStore>(shop.folder);
  if (!Engine::exists(*store)) {
    const auto start = Clock::now();
    auto db = Database::create();
    generateShop(*db, shapeOf(megabytes));
    const auto key = DeviceKey::generate();
    store->save(key);
    auto vault = Vault::create(key, "bench recovery password");
    const auto image = db->freeze().image;
    store->write(VaultStore::MAIN_RECORD, vault->seal(image));
    std::fprintf(stderr, "generated a shop of %.0f MB in %.0f s under %s\n", static_cast<double>(image.size) / kMB,
                 msSince(start) / 1000, shop.folder.c_str());
  }
  asio::io_context io;
  asio::thread_pool pool(1);
  auto engine = Engine::boot(store, {io.get_executor(), pool.get_executor()});
  shop.imageBytes = engine->db().freeze().image.size;
  return shops.emplace(megabytes, shop).first->second;
}

// ---- benchmarks ---------------------------------------------------------------------------------

struct Executors {
  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
  asio::thread_pool pool{1};
  EngineExecutors get() { return {io.get_executor(), pool.get_executor()}; }
};

// Saves, and meanwhile goes on writing to the shop as a busy till would: those writes land in
// copies of the chunks they touch, which is all the memory a save may add.
void flushAndWait(Executors& ex, Engine& engine, std::int64_t& counter) {
  bool finished = false;
  engine.flush(true, [&](std::exception_ptr error) {
    if (error) std::rethrow_exception(error);
    finished = true;
  });
  while (!finished) {
    setSettings(engine.db(), {{"bench_during_save", std::to_string(++counter)}});
    ex.io.run_one_for(std::chrono::milliseconds(5));
  }
}

void BM_EngineFlush(benchmark::State& state) {
  const auto& shop = benchShop(static_cast<int>(state.range(0)));
  const double image = static_cast<double>(shop.imageBytes);
  BoundProbe bound(shop.folder / "files", shop.imageBytes, shop.folder / "files" / "main.qlpos");
  Executors ex;
  const double rssWithoutShop = rssBytes();
  auto engine = Engine::boot(std::make_shared<VaultStore>(shop.folder), ex.get());
  // From here on the high-water mark counts the open database and what saving needs besides it
  // (the start's mapping of the file is gone again).
  resetPeak();

  // The first save after the start, as when the first sale of the day is posted.
  std::int64_t counter = 0;
  setSettings(engine->db(), {{"bench_counter", "0"}});
  auto start = Clock::now();
  flushAndWait(ex, *engine, counter);
  const double firstMs = msSince(start);
  const double firstBlockedMs = ms(engine->lastSaveTimings().sealing);

  std::vector<double> saveMs, blockedMs, writingMs;
  for (auto _ : state) {
    setSettings(engine->db(), {{"bench_counter", std::to_string(++counter)}});
    start = Clock::now();
    flushAndWait(ex, *engine, counter);
    saveMs.push_back(msSince(start));
    state.SetIterationTime(saveMs.back() / 1000);
    blockedMs.push_back(ms(engine->lastSaveTimings().sealing));
    writingMs.push_back(ms(engine->lastSaveTimings().writing));
    state.PauseTiming();
    bound.saveRound();
    state.ResumeTiming();
  }
  const double savingExtra = peakBytes() - rssWithoutShop - image;

  // Medians: a shared machine now and then stalls a single round.
  state.counters["image_MB"] = image / kMB;
  state.counters["save_ms"] = median(saveMs);
  state.counters["bound_ms"] = median(bound.saveMs);
  state.counters["save_vs_bound"] = median(saveMs) / median(bound.saveMs);
  state.counters["blocked_ms"] = median(blockedMs);
  state.counters["writing_ms"] = median(writingMs);
  state.counters["aes_pass_ms"] = median(bound.aesPassMs);
  state.counters["blocked_vs_pass"] = median(blockedMs) / median(bound.aesPassMs);
  state.counters["first_save_ms"] = firstMs;
  state.counters["first_blocked_ms"] = firstBlockedMs;
  state.counters["save_extra_vs_image"] = savingExtra / image;
}
void shopSizes(benchmark::internal::Benchmark* b) {
  b->Arg(100)->Arg(580)->Arg(1000);
  const char* years = std::getenv("QASIROLA_BENCH_YEARS");
  if (years && std::string_view(years) == "5") b->Arg(3000);
}

BENCHMARK(BM_EngineFlush)->Apply(shopSizes)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EngineBoot(benchmark::State& state) {
  const auto& shop = benchShop(static_cast<int>(state.range(0)));
  const double image = static_cast<double>(shop.imageBytes);
  auto store = std::make_shared<VaultStore>(shop.folder);
  BoundProbe bound(shop.folder / "files", shop.imageBytes, shop.folder / "files" / "main.qlpos");
  double extra = 0;
  std::vector<double> bootMs;
  for (auto _ : state) {
    {
      Executors ex;
      const double rssBefore = rssBytes();
      resetPeak();
      const auto start = Clock::now();
      auto engine = Engine::boot(store, ex.get());
      bootMs.push_back(msSince(start));
      state.SetIterationTime(bootMs.back() / 1000);
      // The database and, while it was decrypted, the mapped file.
      extra = std::max(extra, peakBytes() - rssBefore);
      benchmark::DoNotOptimize(engine.get());
    }
    state.PauseTiming();
    bound.startRound();
    state.ResumeTiming();
  }
  state.counters["image_MB"] = image / kMB;
  state.counters["boot_ms"] = median(bootMs);
  state.counters["bound_ms"] = median(bound.startMs);
  state.counters["boot_vs_bound"] = median(bootMs) / median(bound.startMs);
  state.counters["peak_vs_image"] = extra / image;
}
BENCHMARK(BM_EngineBoot)->Apply(shopSizes)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qasirola::bench

BENCHMARK_MAIN();
