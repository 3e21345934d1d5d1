// The messages and sounds that close a successful synchronisation pass.

import type { OnlinePassCounts } from '../bridge';
import type { ToastKind } from './app';
import { SOUNDS, type SoundName } from './sounds';
import { toast } from './toasts';

export interface PassNotice {
  text: string;
  kind: ToastKind;
  ms: number;
  /** Played with the message. */
  sound?: SoundName;
}

/** What a successful pass reports; a part it does not carry counts as nothing. */
export interface PassReport {
  onlineOrders?: OnlinePassCounts;
}

export interface PassAnnouncement {
  notices: PassNotice[];
  /** Played after every message. */
  closingSound: SoundName | null;
}

const NO_ORDERS: OnlinePassCounts = { imported: 0, reversed: 0, failed: 0 };

function onlineNotices({ imported, reversed, failed }: OnlinePassCounts): PassNotice[] {
  const notices: PassNotice[] = [];
  if (imported > 0) notices.push({ text: `🚚 ${imported} طلب موقع مسلَّم أُضيف للمبيعات`, kind: 'ok', ms: 4000 });
  if (reversed > 0) notices.push({ text: `🚚 ${reversed} طلب موقع مرجع / ملغى`, kind: 'info', ms: 4000 });
  if (failed > 0) {
    notices.push({ text: `🚚 ${failed} طلب موقع لم يُستورد (انظر «طلبات الموقع»)`, kind: 'error', ms: 5000, sound: 'warn' });
  }
  return notices;
}

/**
 * The messages in the order they are shown. Results of remote commands, once a pass reports them,
 * go before the website orders; an applied one plays the ok sound itself, and the closing ok sound
 * of imported orders is then left out.
 */
export function passAnnouncement(report: PassReport): PassAnnouncement {
  const online = report.onlineOrders ?? NO_ORDERS;
  return {
    notices: onlineNotices(online),
    closingSound: online.imported > 0 ? 'ok' : null,
  };
}

/** Shows the messages of a pass that ended well, with their sounds. */
export function announcePass(report: PassReport): void {
  const { notices, closingSound } = passAnnouncement(report);
  for (const notice of notices) {
    toast(notice.text, notice.kind, notice.ms);
    if (notice.sound) SOUNDS[notice.sound]();
  }
  if (closingSound) SOUNDS[closingSound]();
}
