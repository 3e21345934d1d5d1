// The on-screen keyboard's behaviour: which field it types into, what each key does to that field,
// and when it opens and steps aside. Fields are edited the way the browser would edit them, with
// input and change events, so that the screens' handlers see every key.

import { batch } from '@preact/signals';
import { errorMessage } from '../../bridge/client';
import { loadDeviceSettings, updateDeviceSettings } from '../../bridge/devices';
import { ERROR_TOAST_MS, toast } from '../../state/toasts';
import { scanTimes } from '../../scanner';
import { eligibleField, fieldLabel, keyboardKind, type TextField } from './fieldKind';
import { BLANK_KEY, type LetterLayout } from './layouts';
import { osk } from './oskState';
import { PHYSICAL_KEY_DELAY_MS, PhysicalKeyWatch } from './physicalKeys';
import { afterCharacter, layoutKey, type LayoutState } from './shiftKeys';
import { clearText, deleteBackward, insertText, previewText, type FieldText, type Selection, type TextEdit } from './textEdit';

/** A touch this recent on a field lets the focus that follows open the keyboard. */
export const TOUCH_TO_FOCUS_MS = 1500;
/** Focus leaving the attached field: how long to wait for it to land elsewhere. */
export const FOCUS_MOVE_MS = 30;
/** A field closer than this to the keyboard's top is scrolled into view. */
const SCROLL_MARGIN_PX = 8;

interface AttachedField {
  field: TextField;
  /** Its value when last told of a change. */
  remembered: string;
  /** The text being edited, for a field without selection support; else null. */
  shadow: string | null;
  /** The field's value right after the keyboard's last edit, to notice edits made elsewhere. */
  seen: string;
}

let attached: AttachedField | null = null;
/** While open: a field removed with its dialog, or by the till locking, takes the keyboard with it. */
let removalWatch: MutationObserver | null = null;
/** Set when typing on a real keyboard was seen; a touch or pen clears it. */
let physicalKeyboard = false;
let lastTouched: { field: TextField; time: number } | null = null;
const keyWatch = new PhysicalKeyWatch();

const modeOf = (field: TextField) => field.dataset.osk;

function serves(field: TextField): boolean {
  const mode = modeOf(field);
  return osk.enabled.value && mode !== 'off' && mode !== 'inline';
}

// ---- the platform keyboard ----

function hidePlatformKeyboard(field: TextField): void {
  if (field.dataset.oskIm === undefined) field.dataset.oskIm = field.getAttribute('inputmode') ?? '';
  field.setAttribute('inputmode', 'none');
}

function restoreInputMode(field: TextField): void {
  const saved = field.dataset.oskIm;
  if (saved === undefined) return;
  delete field.dataset.oskIm;
  if (saved === '') field.removeAttribute('inputmode');
  else field.setAttribute('inputmode', saved);
}

function inputModeOf(field: TextField): string {
  return field.dataset.oskIm ?? field.getAttribute('inputmode') ?? '';
}

// ---- reading and writing the field ----

/** Number and e-mail inputs have no selection, and some throw when asked for one. */
function selectionOf(field: TextField): Selection | null {
  try {
    const { selectionStart, selectionEnd } = field;
    return selectionStart === null || selectionEnd === null ? null : [selectionStart, selectionEnd];
  } catch {
    return null;
  }
}

function textOf(a: AttachedField): FieldText {
  const selection = selectionOf(a.field);
  if (selection) return { value: a.field.value, selection };
  // Someone else changed the field (a clear button, a screen resetting it): start again from it.
  if (a.shadow === null || a.field.value !== a.seen) a.shadow = a.field.value;
  return { value: a.shadow, selection: null };
}

function applyEdit(a: AttachedField, edit: TextEdit | null): void {
  if (!edit) return;
  const { field } = a;
  field.value = edit.value;
  if (edit.caret !== null) {
    try {
      field.setSelectionRange(edit.caret, edit.caret);
    } catch {
      // No selection on this input type.
    }
  } else {
    a.shadow = edit.value;
  }
  a.seen = field.value;
  field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: edit.inputType, data: edit.data }));
  refreshPreview();
}

function refreshPreview(): void {
  const a = attached;
  if (!a) return;
  const selection = selectionOf(a.field);
  const value = selection ? a.field.value : textOf(a).value;
  const before = selection ? value.slice(0, selection[1]) : value;
  osk.preview.value = previewText(value, osk.secret.value);
  osk.caret.value = [...before].length;
}

/** Tells the field of a change once its value differs from the one last told. */
function signalChange(): void {
  const a = attached;
  if (!a || a.field.value === a.remembered) return;
  a.remembered = a.field.value;
  a.field.dispatchEvent(new Event('change', { bubbles: true }));
}

// ---- state ----

function layoutState(): LayoutState {
  return {
    layout: osk.layout.value,
    lang: osk.lang.value,
    numVariant: osk.numVariant.value,
    shift: osk.shift.value,
    caps: osk.caps.value,
  };
}

function setLayoutState(s: LayoutState): void {
  batch(() => {
    osk.layout.value = s.layout;
    osk.lang.value = s.lang;
    osk.numVariant.value = s.numVariant;
    osk.shift.value = s.shift;
    osk.caps.value = s.caps;
  });
}

function rememberLanguage(lang: LetterLayout): void {
  osk.defaultLang.value = lang;
  saveSetting({ oskLang: lang });
}

/** Scrolls the field to the middle of the window when the keyboard covers it. */
function revealField(field: TextField): void {
  const check = () => {
    if (!osk.open.value || attached?.field !== field) return;
    const box = field.getBoundingClientRect();
    const keyboardTop = window.innerHeight - osk.height.value;
    if (box.bottom > keyboardTop - SCROLL_MARGIN_PX || box.top < 0) {
      field.scrollIntoView({ block: 'center', behavior: 'smooth' });
    }
  };
  // Two frames: the keyboard is drawn and the content has made room for it.
  requestAnimationFrame(() => requestAnimationFrame(check));
}

// ---- operations ----

export function attachField(field: TextField): void {
  if (attached && attached.field !== field) signalChange();
  const selection = selectionOf(field);
  attached = { field, remembered: field.value, shadow: selection ? null : field.value, seen: field.value };
  const kind = keyboardKind(
    {
      osk: modeOf(field),
      type: field.type,
      inputMode: inputModeOf(field),
      min: field.getAttribute('min'),
      ltr: getComputedStyle(field).direction === 'ltr',
    },
    osk.defaultLang.value,
  );
  const letters = kind.layout === 'ar' || kind.layout === 'fr';
  batch(() => {
    setLayoutState({
      layout: kind.layout,
      lang: letters ? (kind.layout as LetterLayout) : osk.defaultLang.value,
      // The numeric pad reached from the letters ("123") takes amounts.
      numVariant: kind.numVariant ?? 'decimal',
      shift: false,
      caps: false,
    });
    osk.secret.value = field.type === 'password';
    osk.label.value = fieldLabel(field);
    refreshPreview();
    osk.open.value = true;
  });
  watchRemoval();
  revealField(field);
}

function watchRemoval(): void {
  if (removalWatch || typeof MutationObserver === 'undefined') return;
  removalWatch = new MutationObserver(() => {
    if (attached && !attached.field.isConnected) closeKeyboard();
  });
  removalWatch.observe(document.body, { childList: true, subtree: true });
}

export function closeKeyboard(): void {
  signalChange();
  attached = null;
  removalWatch?.disconnect();
  removalWatch = null;
  batch(() => {
    osk.open.value = false;
    osk.shift.value = false;
    osk.caps.value = false;
  });
}

/** Switches the letters to a language, remembered as this machine's default. */
export function chooseLanguage(lang: LetterLayout): void {
  setLayoutState({ ...layoutState(), layout: lang, lang, shift: false, caps: false });
  rememberLanguage(lang);
}

function pressEnter(a: AttachedField): void {
  const { field } = a;
  if (field.tagName === 'TEXTAREA') {
    applyEdit(a, insertText(textOf(a), '\n', field.maxLength));
    return;
  }
  const init: KeyboardEventInit = { key: 'Enter', code: 'Enter', bubbles: true, cancelable: true };
  const goOn = field.dispatchEvent(new KeyboardEvent('keydown', init));
  field.dispatchEvent(new KeyboardEvent('keyup', init));
  signalChange();
  const form = (field as HTMLInputElement).form;
  if (goOn && form) form.requestSubmit();
  closeKeyboard();
}

export function pressKey(token: string): void {
  const a = attached;
  if (a && !a.field.isConnected) {
    closeKeyboard();
    return;
  }
  const switched = layoutKey(layoutState(), token);
  if (switched) {
    setLayoutState(switched);
    if (token === '{lang}') rememberLanguage(switched.lang);
    return;
  }
  if (token === '{hide}') {
    closeKeyboard();
    return;
  }
  if (!a || token === BLANK_KEY) return;
  switch (token) {
    case '{bksp}':
      applyEdit(a, deleteBackward(textOf(a)));
      return;
    case '{clear}':
      applyEdit(a, clearText(textOf(a)));
      return;
    case '{enter}':
      pressEnter(a);
      return;
    case '{space}':
      applyEdit(a, insertText(textOf(a), ' ', a.field.maxLength));
      return;
    default:
      applyEdit(a, insertText(textOf(a), token, a.field.maxLength));
      setLayoutState(afterCharacter(layoutState()));
  }
}

/** The drawn keyboard's height: the content and the dialogs keep clear of it. */
export function publishHeight(px: number): void {
  osk.height.value = px;
  const root = document.documentElement;
  root.style.setProperty('--osk-height', `${px}px`);
  root.classList.toggle('osk-open', px > 0);
  if (px > 0 && attached) revealField(attached.field);
}

// ---- this machine's settings ----

/** The choice holds for now even when it could not be written; the user is told it will not last. */
function saveSetting(changes: Parameters<typeof updateDeviceSettings>[0]): void {
  updateDeviceSettings(changes).catch((e: unknown) => toast(errorMessage(e), 'error', ERROR_TOAST_MS));
}

export function setKeyboardEnabled(on: boolean): void {
  osk.enabled.value = on;
  if (!on) closeKeyboard();
  saveSetting({ osk: on });
}

export function setKeyboardLarge(on: boolean): void {
  osk.large.value = on;
  saveSetting({ oskLarge: on });
}

export function setKeyboardLanguage(lang: LetterLayout): void {
  rememberLanguage(lang);
}

// ---- events ----

function onPointerDown(event: PointerEvent): void {
  if (event.pointerType === 'touch' || event.pointerType === 'pen') physicalKeyboard = false;
  const field = eligibleField(event.target);
  if (!field) return;
  lastTouched = { field, time: performance.now() };
  const mode = modeOf(field);
  if (!osk.enabled.value || mode === 'off') return;
  hidePlatformKeyboard(field);
  if (document.activeElement === field && !osk.open.value && mode !== 'inline' && !physicalKeyboard) {
    attachField(field);
  }
}

function onFocusIn(event: FocusEvent): void {
  const field = eligibleField(event.target);
  if (!field || !osk.enabled.value || modeOf(field) === 'off') return;
  hidePlatformKeyboard(field);
  if (modeOf(field) === 'inline') return;
  const touched =
    lastTouched?.field === field && performance.now() - lastTouched.time < TOUCH_TO_FOCUS_MS && !physicalKeyboard;
  if (touched || osk.open.value) attachField(field);
}

function onFocusOut(event: FocusEvent): void {
  const field = eligibleField(event.target);
  if (!field) return;
  restoreInputMode(field);
  if (attached?.field !== field) return;
  setTimeout(() => {
    const next = eligibleField(document.activeElement);
    if (next && serves(next) && osk.open.value) return;
    if (attached?.field === field) closeKeyboard();
  }, FOCUS_MOVE_MS);
}

function isCharacterKey(event: KeyboardEvent): boolean {
  if (event.key === 'Backspace') return true;
  // Ctrl with Alt is AltGr on Windows layouts, which types characters.
  if (event.metaKey || (event.ctrlKey && !event.altKey)) return false;
  return [...event.key].length === 1;
}

function onKeyDown(event: KeyboardEvent): void {
  if (!event.isTrusted || !osk.open.value || !isCharacterKey(event)) return;
  const time = event.timeStamp;
  keyWatch.record(time);
  setTimeout(() => {
    if (!osk.open.value || !keyWatch.typedByHand(time, scanTimes.lastScanAt)) return;
    physicalKeyboard = true;
    closeKeyboard();
  }, PHYSICAL_KEY_DELAY_MS);
}

function onResize(): void {
  if (osk.open.value && attached) revealField(attached.field);
}

function onSelectionChange(): void {
  if (osk.open.value) refreshPreview();
}

function onInput(event: Event): void {
  if (osk.open.value && event.target === attached?.field) refreshPreview();
}

let installed = false;

/** Once, at start-up, before any screen adds its own listeners. */
export function installKeyboard(): void {
  if (installed) return;
  installed = true;
  window.addEventListener('pointerdown', onPointerDown, true);
  document.addEventListener('focusin', onFocusIn, true);
  document.addEventListener('focusout', onFocusOut, true);
  window.addEventListener('keydown', onKeyDown, true);
  window.addEventListener('resize', onResize);
  window.addEventListener('input', onInput, true);
  document.addEventListener('selectionchange', onSelectionChange);
  void loadDeviceSettings().then((settings) => {
    batch(() => {
      osk.enabled.value = settings.osk;
      osk.defaultLang.value = settings.oskLang;
      osk.large.value = settings.oskLarge;
    });
  });
}
