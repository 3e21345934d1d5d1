#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/application.h"
#include "store/temp_folder.h"

namespace qasirola::app::testing {

inline constexpr const char* OWNER_PIN = "1111";
inline constexpr const char* MANAGER_PIN = "2222";
inline constexpr const char* CASHIER_PIN = "3333";
inline constexpr const char* RECOVERY = "recovery-pass-1";

// Events the core published, for waiting on one.
class EventLog {
 public:
  explicit EventLog(EventPublisher& events) : events_(events) {
    id_ = events.subscribe([this](const Json& event) {
      std::lock_guard lock(mutex_);
      seen_.push_back(event);
      changed_.notify_all();
    });
  }
  ~EventLog() { events_.unsubscribe(id_); }

  bool waitFor(const std::string& type, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return count(type) > 0; });
  }
  int count(const std::string& type) const {
    int n = 0;
    for (const auto& event : seen_) n += event["type"] == type;
    return n;
  }
  std::vector<Json> of(const std::string& type) {
    std::lock_guard lock(mutex_);
    std::vector<Json> found;
    for (const auto& event : seen_) {
      if (event["type"] == type) found.push_back(event);
    }
    return found;
  }

 private:
  EventPublisher& events_;
  std::uint64_t id_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Json> seen_;
};

// Every test starts from a copy of one shop made once: an owner, a manager and a cashier.
class AppTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite() { shopTemplate_.reset(); }

  // The copied shop opened and started (phase "locked").
  Application& open(std::chrono::milliseconds inactivity = INACTIVITY_LOCK_AFTER);
  // A data folder without a shop, started (phase "setup").
  Application& openEmpty();

  Json call(const std::string& cmd, Json args = Json::object()) { return app_->call(cmd, std::move(args)); }
  // The result of a command that must succeed.
  Json ok(const std::string& cmd, Json args = Json::object());
  void signIn(const std::string& pin);

  qasirola::testing::TempFolder folder_;
  std::unique_ptr<Application> app_;

 private:
  static std::unique_ptr<qasirola::testing::TempFolder> shopTemplate_;
};

}  // namespace qasirola::app::testing
