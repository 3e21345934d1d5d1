#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "host/pos_process.h"

namespace qasirola::host::testing {

// The reply record of one bridge call to a program in browser mode, on a connection of its own.
inline nlohmann::json bridgeReply(const PosProcess& pos, const std::string& cmd,
                                  const nlohmann::json& args = nlohmann::json::object()) {
  httplib::Client client("127.0.0.1", pos.port());
  client.set_read_timeout(120, 0);
  const auto res = client.Post("/bridge", {{"X-Qasirola-Token", pos.token()}},
                               nlohmann::json{{"cmd", cmd}, {"args", args}}.dump(), "application/json");
  if (!res) throw std::runtime_error(cmd + ": no answer");
  return nlohmann::json::parse(res->body);
}

// The result of a bridge call that must succeed.
inline nlohmann::json bridgeOk(const PosProcess& pos, const std::string& cmd,
                               const nlohmann::json& args = nlohmann::json::object()) {
  const auto reply = bridgeReply(pos, cmd, args);
  if (reply["ok"] != true) throw std::runtime_error(cmd + ": " + reply.dump());
  return reply["result"];
}

}  // namespace qasirola::host::testing
