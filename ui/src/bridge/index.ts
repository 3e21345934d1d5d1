export * from './commands';
export * from './onlineTypes';
export * from './syncTypes';
export * from './whatsappTypes';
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
export { base64ToBytes, bytesToBase64, fileToBase64 } from './base64';
