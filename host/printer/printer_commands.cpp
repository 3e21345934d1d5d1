/*
 * Turns printer commands into jobs on a small thread pool. A handler first checks the sign-in and
 * any arguments it takes on the calling thread, where a refusal is thrown, then passes owned
 * values to `Impl::run`. The worker calls the spooler and resolves or rejects the reply. Handlers
 * keep a raw pointer to `Impl`, and the workers share one spooler, which may therefore be called
 * from several threads at once.
 */
#include "host/printer/printer_commands.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/application.h"
#include "host/printer/escpos.h"

// After the project's headers: <netdb.h>, which asio pulls in, defines macros with common names.
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

namespace qasirola::host::printer {
namespace {

using app::Json;

// Gives texts such as "print_raw: argument printer must be text". It never returns, so callers may
// use their iterator right after the check.
[[noreturn]] void wrongArgument(const char* command, const char* argument, const char* expected) {
  throw std::invalid_argument(std::string(command) + ": argument " + argument + " must be " + expected);
}

// A blank name passes here; `sendRaw` refuses it later, on the worker, as "no_printer".
std::string printerArg(const char* command, const Json& args) {
  const auto it = args.find("printer");
  if (it == args.end() || !it->is_string()) wrongArgument(command, "printer", "text");
  return it->get<std::string>();
}

// Null or missing gives `fallback`.
template <class T>
T optionalArg(const char* command, const Json& args, const char* name, T fallback, bool (Json::*isType)() const,
              const char* expected) {
  const auto it = args.find(name);
  if (it == args.end() || it->is_null()) return fallback;
  // A value of the wrong type is refused, not replaced: a null `jobName` gives the default, the
  // number 5 throws.
  if (!((*it).*isType)()) wrongArgument(command, name, expected);
  return it->get<T>();
}

// "bad_size" is the first answer for an empty or oversized job, before the byte values are read.
std::vector<std::uint8_t> dataArg(const Json& args) {
  const auto it = args.find("data");
  if (it == args.end() || !it->is_array()) wrongArgument("print_raw", "data", "a list of byte values 0-255");
  // 1048576 values pass, 1048577 do not.
  if (it->empty() || it->size() > MAX_RAW_BYTES) throw SpoolerError("bad_size");
  std::vector<std::uint8_t> bytes;
  bytes.reserve(it->size());
  for (const auto& value : *it) {
    // Compared as 64-bit before narrowing: 4294967297 could otherwise pass for 1. A value such as
    // 65.0 is stored as floating point and is refused.
    if (!value.is_number_integer() || value.get<std::int64_t>() < 0 || value.get<std::int64_t>() > 255) {
      wrongArgument("print_raw", "data", "a list of byte values 0-255");
    }
    bytes.push_back(static_cast<std::uint8_t>(value.get<int>()));
  }
  return bytes;
}

// True for empty text as well. The `unsigned char` matters, since `isspace` is undefined for
// negative values such as the bytes of accented letters.
bool blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

std::size_t sendRaw(RawSpooler& spooler, const std::string& printer, const std::string& jobName,
                    std::span<const std::uint8_t> data) {
  if (blank(printer)) throw SpoolerError("no_printer");
  const auto written = spooler.printRaw(printer, jobName, data);
  if (written < data.size()) throw SpoolerError("write:short:" + std::to_string(written));
  return written;
}

struct PrinterCommands::Impl {
  Impl(std::unique_ptr<RawSpooler> s, unsigned workers) : spooler(std::move(s)), pool(workers) {}

  // Runs `job` on a printing worker and answers with its result. The print system's own failures
  // keep their text; anything else that stops the worker answers "thread:{what}".
  template <class Job>
  void run(app::Reply reply, Job job) {
    // What the job throws becomes an answer here; an exception escaping a pool thread would end
    // the program.
    asio::post(pool, [reply = std::move(reply), job = std::move(job)]() mutable {
      try {
        reply.resolve(job());
      } catch (const SpoolerError&) {
        // Listed ahead of the general handlers, so "open:1801" goes out without the "thread:"
        // prefix.
        reply.reject(std::current_exception());
      } catch (const std::exception& e) {
        reply.reject(std::make_exception_ptr(SpoolerError(std::string("thread:") + e.what())));
      } catch (...) {
        reply.reject(std::make_exception_ptr(SpoolerError("thread:unknown failure")));
      }
    });
  }

  // Declared before `pool`, so it is destroyed after the workers that use it.
  std::unique_ptr<RawSpooler> spooler;
  asio::thread_pool pool;
};

PrinterCommands::PrinterCommands(std::unique_ptr<RawSpooler> spooler, unsigned workerCount)
    : impl_(std::make_unique<Impl>(std::move(spooler), workerCount)) {}

// Waits for queued jobs too, while the `Impl` they point to still exists.
PrinterCommands::~PrinterCommands() { impl_->pool.join(); }

void PrinterCommands::addTo(app::Application& app) {
  app::Session& session = app.session();
  // The session is asked at each command, so signing out takes effect on the next one. It is held
  // by reference and must outlive the handlers.
  addTo(app.commands(), [&session] { session.requireContext(); });
}

void PrinterCommands::addTo(app::CommandRegistry& registry, std::function<void()> requireSignedIn) {
  Impl* impl = impl_.get();
  registry.add("list_printers", [impl, requireSignedIn](const Json&, app::Reply reply) {
    requireSignedIn();
    impl->run(std::move(reply), [impl] {
      const auto list = impl->spooler->listPrinters();
      // With no default printer the key is still present, holding null.
      return Json{{"printers", list.printers},
                  {"default", list.defaultPrinter ? Json(*list.defaultPrinter) : Json(nullptr)}};
    });
  });

  registry.add("print_raw", [impl, requireSignedIn](const Json& args, app::Reply reply) {
    requireSignedIn();
    // Checked first, so an empty list answers "bad_size" even when the printer is missing too.
    auto data = dataArg(args);
    auto printer = printerArg("print_raw", args);
    auto jobName = optionalArg<std::string>("print_raw", args, "jobName", DEFAULT_JOB_NAME, &Json::is_string, "text");
    // The job owns its values, because `args` is only a reference and the job may run after the
    // handler returns.
    impl->run(std::move(reply), [impl, data = std::move(data), printer = std::move(printer),
                                 jobName = std::move(jobName)] {
      return Json(sendRaw(*impl->spooler, printer, jobName, data));
    });
  });

  // The test page is built here, dated when it is sent, so the page's bytes live in one place.
  registry.add("print_test_page", [impl, requireSignedIn](const Json& args, app::Reply reply) {
    requireSignedIn();
    auto printer = printerArg("print_test_page", args);
    impl->run(std::move(reply), [impl, printer = std::move(printer)] {
      const auto page = printerTestPage(frenchLocalDateTime(std::chrono::system_clock::now()));
      return Json(sendRaw(*impl->spooler, printer, TEST_JOB_NAME, page));
    });
  });

  registry.add("open_cash_drawer", [impl, requireSignedIn](const Json& args, app::Reply reply) {
    requireSignedIn();
    auto printer = printerArg("open_cash_drawer", args);
    const bool pin5 = optionalArg<bool>("open_cash_drawer", args, "pin5", false, &Json::is_boolean, "true or false");
    impl->run(std::move(reply), [impl, printer = std::move(printer), pin5] {
      // The temporary pulse lives until `sendRaw` returns, so the span onto it stays valid. The
      // byte count is dropped and success answers null.
      sendRaw(*impl->spooler, printer, DRAWER_JOB_NAME, drawerPulse(pin5));
      return Json(nullptr);
    });
  });
}

}  // namespace qasirola::host::printer
