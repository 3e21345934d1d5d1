#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include <httplib.h>

#include "platform_sim.h"
#include "sim_state.h"

namespace qasirola::sim {

inline constexpr const char* kApiRoot = "/api/pos-sync/v1";

struct PlatformSim::Impl {
  mutable std::mutex mutex;  // around everything below but the server and the thread
  SimState state;
  FaultPlan faults;
  std::mt19937_64 faultRandom;
  std::map<std::string, int> requestCounts;

  httplib::Server server;
  std::thread thread;
  int port = 0;

  std::mutex waitMutex;
  std::condition_variable waitCondition;
  bool stopping = false;

  // Waits like a slow platform; stop() cuts the wait short.
  void hold(std::chrono::milliseconds delay);
  void addPlatformRoutes();
  // The /__sim/wa calls that seed the messaging accountant's history (sim_messaging.cpp).
  void addMessagingAdminRoutes();
  std::optional<FaultMode> drawFault(const std::string& path, FaultPlan& plan);
  bool answerFaultBeforeWork(FaultMode fault, const FaultPlan& plan, httplib::Response& res);
};

// The /__sim calls: loopback admin for tests and demonstrations, never faulted.
using AdminCall = std::function<nlohmann::json(const nlohmann::json& body)>;
// POST /__sim{path}: the JSON body (an empty one is {}) to `call`; what it throws is a 400 with its
// message.
void adminPost(httplib::Server& server, const std::string& path, AdminCall call);
void addAdminRoutes(httplib::Server& server, PlatformSim& sim);
void addRemoteAdminRoutes(httplib::Server& server, PlatformSim& sim);

}  // namespace qasirola::sim
