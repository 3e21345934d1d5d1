import { KeyboardSettings } from '../../components/keyboard';
import { PrinterCard } from './PrinterCard';

/** This machine's printer, drawer and on-screen keyboard (kept on the machine, outside the shop's data). */
export function DeviceTab() {
  return (
    <div class="settings-columns">
      <div class="settings-stack">
        <PrinterCard />
      </div>
      <div class="settings-stack">
        <KeyboardSettings />
      </div>
    </div>
  );
}
