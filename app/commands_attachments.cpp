#include <cmath>
#include <stdexcept>

#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/guarded.h"
#include "app/session.h"
#include "documents/attachments.h"
#include "store/database.h"

namespace qasirola::app {
namespace {

// The permission an approval for a photo is asked for: that of the record it proves.
std::string approvalPermissionFor(std::string_view refType) {
  if (refType == "cash_move") return "cash_moves";
  if (refType == "expense") return "expenses";
  return "documents";
}

std::optional<std::int64_t> pixels(const Json& args, std::string_view key) {
  const auto it = args.find(key);
  if (it == args.end() || it->is_null()) return std::nullopt;
  if (!it->is_number()) throw std::invalid_argument("argument " + std::string(key) + " must be a number");
  const double d = it->get<double>();
  if (!std::isfinite(d) || d < 0 || d > 1e9) throw std::invalid_argument("argument " + std::string(key) + " is out of range");
  return static_cast<std::int64_t>(std::llround(d));
}

}  // namespace

void addAttachmentCommands(CommandRegistry& registry, Session& session) {
  session.approvalSubjects().add("addAttachment", [](const store::DomainContext&, const Json& args) {
    return ApprovalSubject{approvalPermissionFor(argText(args, "refType")), {}};
  });
  registry.addSync("addAttachment", [&session](const Json& args) {
    documents::AttachmentInput input{argText(args, "refType"), argText(args, "refId"), argText(args, "dataUrl"),
                                     pixels(args, "width"),    pixels(args, "height"), optionalText(args, "note"),
                                     optionalText(args, "source")};
    if (input.source && *input.source != "counter" && *input.source != "whatsapp") {
      throw std::invalid_argument("argument source must be counter or whatsapp");
    }
    const GuardedCall call(session, "addAttachment", args);
    const auto ctx = call.context();
    return ctx.db.tx([&] {
      auto id = documents::addAttachment(ctx, input);
      call.journal(ctx);
      return Json(std::move(id));
    });
  });
  registry.addSync("listAttachments", [&session](const Json& args) {
    Json out = Json::array();
    for (auto& row : documents::listAttachments(session.requireContext().db, argText(args, "refType"), argText(args, "refId"))) {
      out.push_back(Json(std::move(row)));
    }
    return out;
  });
  registry.addSync("attachmentDataUrl", [&session](const Json& args) {
    const auto row = documents::getAttachment(session.requireContext().db, argText(args, "attachmentId"));
    return row ? Json(documents::attachmentDataUrl(*row)) : Json(nullptr);
  });
}

}  // namespace qasirola::app
