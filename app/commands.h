/*
 * Declares the functions that fill the CommandRegistry, one for each group of commands. Each is
 * called once the objects it takes exist and before the first dispatch. Those objects come by
 * reference and handlers may keep the reference, as the backup and attachment groups do with the
 * Session, so they must outlive the registered handlers.
 */
#pragma once

namespace qasirola::app {

// Forward declarations are enough, since only references appear below; a file that defines a group
// includes the full headers it needs.
class CommandRegistry;
class DeviceSettingsStore;
class Session;
class SilentPrintArming;
class SyncRunner;

// Each group of bridge commands, named as the operations they run.
void addSessionCommands(CommandRegistry& registry, Session& session);
// Besides its commands, this group registers approval subjects with the session.
void addBackupCommands(CommandRegistry& registry, Session& session);
void addSettingsCommands(CommandRegistry& registry, Session& session);
void addUserCommands(CommandRegistry& registry, Session& session);
void addDeviceCommands(CommandRegistry& registry, DeviceSettingsStore& device, Session& session,
                       SilentPrintArming& silentPrints);
// The groups share one map of names: if two add the same command, the one called later silently
// replaces the other.
void addCatalogCommands(CommandRegistry& registry, Session& session);
void addStockCommands(CommandRegistry& registry, Session& session);
void addAttachmentCommands(CommandRegistry& registry, Session& session);
void addSortChoiceCommands(CommandRegistry& registry, DeviceSettingsStore& device);
void addCashCommands(CommandRegistry& registry, Session& session);
void addCashBookCommands(CommandRegistry& registry, Session& session);
void addCustomerCommands(CommandRegistry& registry, Session& session);
void addPurchaseCommands(CommandRegistry& registry, Session& session);
void addSellingCommands(CommandRegistry& registry, Session& session);
void addSettingsScreenCommands(CommandRegistry& registry, Session& session);
void addReportCommands(CommandRegistry& registry, Session& session);
void addDocumentCommands(CommandRegistry& registry, Session& session);
void addDocumentRenderCommands(CommandRegistry& registry, Session& session);
void addImportExportCommands(CommandRegistry& registry, Session& session);
void addDeliveryOrderCommands(CommandRegistry& registry, Session& session);
void addOnlineOrderCommands(CommandRegistry& registry, Session& session);
void addSyncCommands(CommandRegistry& registry, Session& session, SyncRunner& runner);
void addWhatsappCommands(CommandRegistry& registry, Session& session, SyncRunner& runner);

}  // namespace qasirola::app
