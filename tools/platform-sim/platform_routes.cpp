// The till's calls as HTTP routes, with the fault plan drawn for each call.
#include <algorithm>
#include <functional>
#include <optional>

#include "sim_server.h"

namespace qasirola::sim {

using nlohmann::json;

namespace {

// Lives for one request only: the request is held by reference, so a call must not keep the
// context after it returns.
struct CallContext {
  const httplib::Request& request;
  json body;
  bool repeatFeed = false;
};

using Call = std::function<Reply(SimState&, const CallContext&)>;

// Keeps an absent parameter apart from an empty one: "?since=" gives an empty string, no "since"
// at all gives nullopt.
std::optional<std::string> param(const httplib::Request& request, const char* name) {
  if (!request.has_param(name)) return std::nullopt;
  return request.get_param_value(name);
}

void send(httplib::Response& res, const Reply& reply) {
  res.status = reply.status;
  res.set_content(reply.body.dump(), "application/json");
}

// Headers go out, then the connection closes before the promised body: the client gets a transport
// error rather than an answer.
void dropConnection(httplib::Response& res) {
  res.status = 200;
  res.set_content_provider(
      64, "application/json", [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
}

}  // namespace

// Waits on waitMutex rather than the state's mutex, so other calls go on while this one is held.
// Once stopping is set the wait ends at once, however long the delay.
void PlatformSim::Impl::hold(std::chrono::milliseconds delay) {
  std::unique_lock lock(waitMutex);
  waitCondition.wait_for(lock, delay, [this] { return stopping; });
}

// Copies the plan out under the lock, so the caller can read its delays afterwards even if
// setFaults replaces it meanwhile. The path is compared as registered, without method or API root,
// e.g. "/movements"; an empty path list matches every path.
std::optional<FaultMode> PlatformSim::Impl::drawFault(const std::string& path, FaultPlan& plan) {
  std::lock_guard lock(mutex);
  plan = faults;
  const bool onPath = plan.paths.empty() || std::find(plan.paths.begin(), plan.paths.end(), path) != plan.paths.end();
  // The random number is drawn last, so calls outside the plan do not use up the seeded sequence.
  // It lies in [0, 1): a rate of 1 always faults, and with a rate of 0.25 a draw of 0.25 does not.
  if (!onPath || plan.modes.empty() || plan.rate <= 0 ||
      std::uniform_real_distribution<double>(0.0, 1.0)(faultRandom) >= plan.rate) {
    return std::nullopt;
  }
  // The distribution includes both ends, hence size - 1. A mode listed twice comes up twice as
  // often.
  return plan.modes[std::uniform_int_distribution<std::size_t>(0, plan.modes.size() - 1)(faultRandom)];
}

// The faults that answer without doing the work; true when the answer is given.
bool PlatformSim::Impl::answerFaultBeforeWork(FaultMode fault, const FaultPlan& plan, httplib::Response& res) {
  switch (fault) {
    // Returning false after the delay lets the call still do its work, so it may be applied after
    // the client has given up waiting.
    case FaultMode::timeout: hold(plan.timeoutDelay); return false;
    case FaultMode::slow: hold(plan.slowDelay); return false;
    case FaultMode::server_error: send(res, errorReply(503, "المنصة غير متاحة مؤقتاً.")); return true;
    case FaultMode::unprocessable: send(res, errorReply(422, "رفضت المنصة الطلب.")); return true;
    case FaultMode::drop: dropConnection(res); return true;
    case FaultMode::unauthorized:
      if (plan.unauthorizedRevokes) {
        // The caller must not hold the mutex here; it is released again before the answer is
        // written.
        std::lock_guard lock(mutex);
        state.revokeTokens();
      }
      send(res, errorReply(401, "انتهت صلاحية ربط الجهاز. أعد ربطه بالمتجر."));
      return true;
    // These need the call's result, or change how the call runs, so the route's handler deals with
    // them after this returns.
    case FaultMode::broken_json:
    case FaultMode::applied_then_dropped:
    case FaultMode::duplicate: return false;
  }
  return false;
}

void PlatformSim::Impl::addPlatformRoutes() {
  // Registers one call. The handler copies name, path and call because it outlives the arguments
  // given here.
  const auto route = [this](const std::string& method, const std::string& path, bool needsToken, Call call) {
    const std::string name = method + " " + path;
    auto handler = [this, name, path, needsToken, call](const httplib::Request& req, httplib::Response& res) {
      {
        // Counted before anything can refuse the request, so faulted, malformed and unauthorised
        // requests count too.
        std::lock_guard lock(mutex);
        ++requestCounts[name];
      }
      FaultPlan plan;
      const std::optional<FaultMode> fault = drawFault(path, plan);
      if (fault && answerFaultBeforeWork(*fault, plan, res)) return;

      CallContext context{req, json::object(), fault == FaultMode::duplicate};
      // An empty body leaves an empty object. Parsing with exceptions off yields a discarded value
      // for bad JSON, which is answered with 400 before the token is looked at.
      if (!req.body.empty()) {
        context.body = json::parse(req.body, nullptr, false);
        if (context.body.is_discarded()) return send(res, errorReply(400, "JSON غير صالح."));
      }
      Reply reply;
      bool dropAfter = false;
      {
        // One lock covers the token check and the work, so calls change the state one at a time.
        // The reply is sent after the lock is released.
        std::lock_guard lock(mutex);
        if (needsToken && !state.authorised(req.get_header_value("Authorization"))) {
          reply = errorReply(401, "الجهاز غير مربوط بالمتجر. أعد ربطه.");
        } else {
          reply = call(state, context);
        }
        // Drawn under the lock because all requests share the generator; an even number drops the
        // connection, an odd one answers 503.
        if (fault == FaultMode::applied_then_dropped) dropAfter = faultRandom() % 2 == 0;
      }

      // The call has already run, yet its reply is withheld, so a retry reaches a state that may
      // already hold the change.
      if (fault == FaultMode::applied_then_dropped) {
        if (dropAfter) return dropConnection(res);
        return send(res, errorReply(503, "المنصة غير متاحة مؤقتاً."));
      }
      if (fault == FaultMode::broken_json) {
        // Status and length are consistent with the cut text, so only the JSON parsing fails: 41
        // bytes become 20, and the object's closing brace is lost.
        const std::string text = reply.body.dump();
        res.status = reply.status;
        return res.set_content(text.substr(0, text.size() / 2), "application/json");
      }
      send(res, reply);
    };
    const std::string pattern = std::string(kApiRoot) + path;
    if (method == "GET") {
      server.Get(pattern, handler);
    } else {
      server.Post(pattern, handler);
    }
  };

  // The only route here without a token, since a device gets its token from this call.
  route("POST", "/pair", false, [](SimState& s, const CallContext& c) { return s.pair(c.body); });
  route("POST", "/movements", true, [](SimState& s, const CallContext& c) { return s.movements(c.body); });
  route("POST", "/orders", true, [](SimState& s, const CallContext& c) { return s.order(c.body); });
  route("POST", "/customers", true, [](SimState& s, const CallContext& c) { return s.customers(c.body); });
  route("GET", "/catalog", true, [](SimState& s, const CallContext& c) {
    return s.catalog(param(c.request, "since"), param(c.request, "cost_ack"), param(c.request, "limit"));
  });
  // The only call that reads repeatFeed, so the duplicate fault leaves the other calls unchanged.
  route("GET", "/stock-feed", true, [](SimState& s, const CallContext& c) {
    return s.stockFeed(param(c.request, "after"), param(c.request, "limit"), c.repeatFeed);
  });
  route("GET", "/cities", true, [](SimState& s, const CallContext&) { return s.cities(); });

  route("GET", "/online-orders", true, [](SimState& s, const CallContext&) { return s.onlineOrders(); });
  route("POST", "/online-orders/ack", true, [](SimState& s, const CallContext& c) { return s.onlineOrdersAck(c.body); });

  // The messaging accountant (switched off unless a test turns it on).
  route("GET", "/status", true, [](SimState& s, const CallContext&) { return s.waStatus(); });
  route("GET", "/commands", true, [](SimState& s, const CallContext&) { return s.remoteCommands(); });
  route("POST", "/commands/ack", true, [](SimState& s, const CallContext& c) { return s.remoteCommandsAck(c.body); });
  route("POST", "/wa/documents", true, [](SimState& s, const CallContext& c) { return s.waDocument(c.body); });
  route("POST", "/wa/catalog", true, [](SimState& s, const CallContext& c) { return s.waCatalog(c.body); });
  route("POST", "/summary", true, [](SimState& s, const CallContext& c) { return s.dailySummary(c.body); });

  // The messaging accountant's screen.
  route("GET", "/wa/overview", true, [](SimState& s, const CallContext&) { return s.waOverview(); });
  route("POST", "/wa/connect", true, [](SimState& s, const CallContext&) { return s.waConnect(); });
  route("GET", "/wa/state", true, [](SimState& s, const CallContext&) { return s.waState(); });
  route("POST", "/wa/disconnect", true, [](SimState& s, const CallContext&) { return s.waDisconnect(); });
  route("POST", "/wa/contacts", true, [](SimState& s, const CallContext& c) { return s.waAddContact(c.body); });
  // The server matches the path as a regular expression; matches[1] is the captured id, e.g. "c3"
  // from "/wa/contacts/c3/delete".
  route("POST", R"(/wa/contacts/([^/]+)/delete)", true,
        [](SimState& s, const CallContext& c) { return s.waRemoveContact(c.request.matches[1]); });
  addMessagingAdminRoutes();
}

}  // namespace qasirola::sim
