import { PrinterCard } from './PrinterCard';

/** This machine's printer and drawer (kept on the machine, outside the shop's data). */
export function DeviceTab() {
  return (
    <div class="settings-columns">
      <div class="settings-stack">
        <PrinterCard />
      </div>
    </div>
  );
}
