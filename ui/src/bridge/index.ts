export * from './commands';
export { BridgeError, call, errorMessage, listenToCore } from './client';
export {
  autoOpenDrawer,
  currentDeviceSettings,
  hasNativeShell,
  invokeNative,
  listPrinters,
  loadDeviceSettings,
  NO_PRINTER_MESSAGE,
  openCashDrawer,
  openDrawerNow,
  printerErrorMessage,
  printRaw,
  updateDeviceSettings,
  type DrawerResult,
} from './devices';
