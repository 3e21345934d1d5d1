/*
 * Registers the commands that add, list and read back the photos attached to a record. Adding goes
 * through a GuardedCall: the right is checked, the arguments are read, and the photo and its
 * journal entry are stored together. The two reading commands work from the session's current
 * context and write no journal entry.
 */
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
  // "expense" asks for "expenses"; a type not named here, even an unknown one, falls to
  // "documents" and does not fail at this point.
  if (refType == "cash_move") return "cash_moves";
  if (refType == "expense") return "expenses";
  return "documents";
}

// Pixel sizes as the screen measured them.
constexpr std::int64_t PIXELS_MAX = 100'000;

}  // namespace

void addAttachmentCommands(CommandRegistry& registry, Session& session) {
  // An approval cannot be asked for without a refType, as argText throws; the command itself
  // accepts its absence and leaves the judgement to addAttachment.
  session.approvalSubjects().add("addAttachment", [](const store::DomainContext&, const Json& args) {
    return ApprovalSubject{approvalPermissionFor(argText(args, "refType")), {}};
  });
  registry.addSync("addAttachment", [&session](const Json& args) {
    // The right is checked before any argument is judged; the type only picks the approval asked for.
    const GuardedCall call(session, "addAttachment", args);
    const auto ctx = call.context();
    documents::requireAttachmentRight(ctx);
    // Braced values are read from left to right, so the first bad field is the one named in the
    // error. An absent width stays none, while 100,001 throws.
    const documents::AttachmentInput input{optionalText(args, "refType").value_or(""),
                                           argText(args, "refId"),
                                           argText(args, "dataUrl"),
                                           optionalWhole(args, "width", 0, PIXELS_MAX),
                                           optionalWhole(args, "height", 0, PIXELS_MAX),
                                           optionalText(args, "note"),
                                           optionalText(args, "source")};
    // The journal entry belongs to the same tx as the photo; written separately, a failure between
    // the two could leave a stored photo with no trace in the journal.
    return ctx.db.tx([&] {
      auto id = documents::addAttachment(ctx, input);
      call.journal(ctx);
      return Json(std::move(id));
    });
  });
  registry.addSync("listAttachments", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    Json out = Json::array();
    for (auto& row : documents::listAttachments(ctx.db, argText(args, "refType"), argText(args, "refId"))) {
      out.push_back(Json(std::move(row)));
    }
    return out;
  });
  registry.addSync("attachmentDataUrl", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    const auto row = documents::getAttachment(ctx.db, argText(args, "attachmentId"));
    // An id that finds no row is answered with null as a success, not with an error.
    return row ? Json(documents::attachmentDataUrl(*row)) : Json(nullptr);
  });
}

}  // namespace qasirola::app
