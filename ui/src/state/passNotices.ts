// The messages and sounds that close a successful synchronisation pass.

import type { OnlinePassCounts, RemotePassCounts } from '../bridge';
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
  remoteCommands?: RemotePassCounts;
}

export interface PassAnnouncement {
  notices: PassNotice[];
  /** Played after every message. */
  closingSound: SoundName | null;
}

const NO_ORDERS: OnlinePassCounts = { imported: 0, reversed: 0, failed: 0 };
const NO_COMMANDS: RemotePassCounts = { applied: 0, failed: 0 };

function remoteNotices({ applied, failed }: RemotePassCounts): PassNotice[] {
  const notices: PassNotice[] = [];
  if (applied > 0) notices.push({ text: `📱 تم تطبيق ${applied} عملية من واتساب`, kind: 'ok', ms: 4000, sound: 'ok' });
  if (failed > 0) {
    notices.push({ text: `📱 ${failed} عملية من واتساب لم تُطبق (انظر الرسالة على واتساب)`, kind: 'error', ms: 5000, sound: 'warn' });
  }
  return notices;
}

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
 * The messages in the order they are shown: remote commands before website orders. Applied commands
 * play the ok sound themselves, so imported orders then add no closing one.
 */
export function passAnnouncement(report: PassReport): PassAnnouncement {
  const remote = report.remoteCommands ?? NO_COMMANDS;
  const online = report.onlineOrders ?? NO_ORDERS;
  return {
    notices: [...remoteNotices(remote), ...onlineNotices(online)],
    closingSound: online.imported > 0 && remote.applied === 0 ? 'ok' : null,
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
