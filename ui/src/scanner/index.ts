export { installScanner, scanTimes, type ScannerInstallation } from './installScanner';
export { DEFAULT_SCAN_OPTIONS, ScanDetector, type ScanDecision, type ScanKeyEvent, type ScanOptions } from './ScanDetector';
export { AZERTY_DIGITS, asciiDigits, resolveScanCode } from './resolveScanCode';
export { physicalChar } from './physicalKeys';
export { looksLikeBarcode } from './looksLikeBarcode';
