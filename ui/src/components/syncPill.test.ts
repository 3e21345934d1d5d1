import { describe, expect, it } from 'vitest';
import type { SyncStatus } from '../bridge';
import { syncPillView } from './syncPill';

const NOW = Date.parse('2026-03-01T12:00:00Z');

const linked: SyncStatus = {
  paired: true,
  baseUrl: 'https://example.test',
  storeName: 'Boutique',
  deviceName: 'Caisse 1',
  lastSyncAt: '2026-03-01T11:55:00Z',
  lastError: null,
  pendingMovements: 3,
  openConflicts: 0,
  onlineError: null,
  syncing: false,
  online: true,
};

describe('the link pill', () => {
  it.each([
    ['not paired, even offline and failing', { paired: false, online: false, lastError: 'x' }, 'محلي فقط', 'grey', 'cloudOff'],
    ['offline before running or failing', { online: false, syncing: true, lastError: 'x' }, 'بدون إنترنت · 3 في الانتظار', 'amber', 'cloudOff'],
    ['a pass running', { syncing: true }, 'مزامنة…', 'green', 'cloud'],
    ['a pass running after a failure', { syncing: true, lastError: 'HTTP 502' }, 'مزامنة…', 'amber', 'cloud'],
    ['the last pass failed', { lastError: 'HTTP 502' }, 'خطأ مزامنة', 'amber', 'cloud'],
    ['in step', {}, 'متزامن · منذ 5 د', 'green', 'cloud'],
    ['never synchronised yet', { lastSyncAt: null }, 'متزامن · أبداً', 'green', 'cloud'],
  ] as const)('%s', (_case, change, text, tone, icon) => {
    expect(syncPillView({ ...linked, ...change }, NOW)).toEqual({ text, tone, icon });
  });
});
