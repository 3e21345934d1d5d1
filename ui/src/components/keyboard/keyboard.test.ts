// @vitest-environment happy-dom
import { signal } from '@preact/signals';
import { h, render } from 'preact';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { closeKeyboard, installKeyboard, pressKey } from './keyboard';
import { osk } from './oskState';

const stored = vi.hoisted(() => ({ changes: [] as unknown[] }));
vi.mock('../../bridge/devices', () => {
  const settings = { osk: true, oskLang: 'ar', oskLarge: false, printer: '', drawerPin5: false, drawerOnCash: true, silentReceipts: true };
  return {
    defaultDeviceSettings: () => settings,
    loadDeviceSettings: async () => settings,
    updateDeviceSettings: async (changes: unknown) => {
      stored.changes.push(changes);
      return settings;
    },
  };
});

/** A finger on the field, then the focus that the browser gives it. */
function touch(field: HTMLElement): void {
  field.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, pointerType: 'touch' }));
  field.focus();
}

const type = (keys: string[]) => keys.forEach(pressKey);

let host: HTMLDivElement;

beforeAll(async () => {
  // As the program's page: Arabic, right to left.
  document.documentElement.dir = 'rtl';
  document.documentElement.style.direction = 'rtl';
  installKeyboard();
  await Promise.resolve();
});

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  host = document.createElement('div');
  document.body.append(host);
  stored.changes = [];
});

afterEach(() => {
  closeKeyboard();
  render(null, host);
  host.remove();
  vi.useRealTimers();
});

describe('opening', () => {
  it('opens on a touch, not on focus given by the program, never on an inline field', () => {
    host.innerHTML = `
      <input id="name" type="text">
      <input id="cash" type="text" inputmode="decimal" data-osk="inline">
      <input id="off" type="text" data-osk="off">`;
    const [name, cash, off] = ['name', 'cash', 'off'].map((id) => document.getElementById(id) as HTMLInputElement);

    name.focus();
    expect(osk.open.value).toBe(false);
    name.blur();

    touch(cash);
    expect(osk.open.value).toBe(false);
    // The platform keyboard stays hidden there too, and the field's own hint comes back on leaving.
    expect(cash.getAttribute('inputmode')).toBe('none');
    cash.blur();
    expect(cash.getAttribute('inputmode')).toBe('decimal');

    touch(off);
    expect(osk.open.value).toBe(false);
    expect(off.hasAttribute('inputmode')).toBe(false);

    touch(name);
    expect(osk.open.value).toBe(true);
    expect(osk.layout.value).toBe('ar');
  });

  it('follows the focus between fields it serves and closes when it leaves for something else', () => {
    host.innerHTML = `<input id="a"><input id="b" type="number" min="0"><button id="go">ok</button>`;
    touch(document.getElementById('a')!);
    document.getElementById('b')!.focus();
    vi.advanceTimersByTime(50);
    expect([osk.open.value, osk.layout.value, osk.numVariant.value]).toEqual([true, 'num', 'integer']);
    document.getElementById('go')!.focus();
    vi.advanceTimersByTime(50);
    expect(osk.open.value).toBe(false);
  });
});

describe('typing into the field', () => {
  it('reaches a controlled input through input events, and signals the change on closing', () => {
    const text = signal('');
    const changes: string[] = [];
    // A screen's field: its value drawn from state, the state set by its input handler.
    const Field = () =>
      h('input', {
        id: 'f',
        value: text.value,
        onInput: (e: Event) => (text.value = (e.currentTarget as HTMLInputElement).value),
        onChange: (e: Event) => changes.push((e.currentTarget as HTMLInputElement).value),
      });
    render(h(Field, null), host);
    const field = document.getElementById('f') as HTMLInputElement;
    touch(field);
    type(['ب', 'ا', '{space}', 'ب', '{bksp}']);
    expect(text.value).toBe('با ');
    expect(osk.preview.value).toBe('با ');
    pressKey('{hide}');
    expect(osk.open.value).toBe(false);
    expect(changes).toEqual(['با ']);
  });

  it('stops at the maximum length and shows a PIN as bullets on the PIN pad', () => {
    host.innerHTML = `<input id="pin" type="password" inputmode="numeric" maxlength="8">`;
    touch(document.getElementById('pin')!);
    expect([osk.layout.value, osk.numVariant.value, osk.secret.value]).toEqual(['num', 'pin', true]);
    type([...'1234567890']);
    expect((document.getElementById('pin') as HTMLInputElement).value).toBe('12345678');
    expect(osk.preview.value).toBe('••••••••');
  });

  it('one shifted French letter, then lower case; double shift locks capitals', () => {
    host.innerHTML = `<input id="f" data-osk="fr">`;
    const field = document.getElementById('f') as HTMLInputElement;
    touch(field);
    pressKey('{shift}');
    type([osk.shift.value ? 'B' : 'b']);
    type([osk.shift.value ? 'O' : 'o']);
    pressKey('{shift}');
    pressKey('{shift}');
    type(['N', 'J']);
    expect(field.value).toBe('BoNJ');
    expect(osk.caps.value).toBe(true);
  });

  it('edits a number field through its own copy of the text', () => {
    host.innerHTML = `<input id="q" type="number">`;
    const field = document.getElementById('q') as HTMLInputElement;
    touch(field);
    type(['-', '1', '2', '{bksp}']);
    expect(field.value).toBe('-1');
    pressKey('{clear}');
    expect(field.value).toBe('');
  });

  it.each([
    ['submits the form', false, 1],
    ['does not submit when a handler cancelled the Enter key', true, 0],
  ])('Enter %s and closes', (_, cancel, submits) => {
    host.innerHTML = `<form id="form"><input id="f"></form>`;
    let submitted = 0;
    const form = document.getElementById('form') as HTMLFormElement;
    form.addEventListener('submit', (e) => {
      e.preventDefault();
      submitted++;
    });
    const field = document.getElementById('f') as HTMLInputElement;
    field.addEventListener('keydown', (e) => cancel && e.key === 'Enter' && e.preventDefault());
    touch(field);
    type(['س', '{enter}']);
    expect(submitted).toBe(submits);
    expect(osk.open.value).toBe(false);
  });

  it('the language key switches the letters and is remembered for this machine', () => {
    host.innerHTML = `<input id="f">`;
    touch(document.getElementById('f')!);
    pressKey('{shift}');
    pressKey('{lang}');
    expect([osk.layout.value, osk.lang.value, osk.shift.value]).toEqual(['fr', 'fr', false]);
    expect(stored.changes).toContainEqual({ oskLang: 'fr' });
    pressKey('{lang}');
  });
});
