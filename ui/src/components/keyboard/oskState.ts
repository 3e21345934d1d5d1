// The keyboard's state as its component draws it. One keyboard serves the whole program.

import { signal } from '@preact/signals';
import { defaultDeviceSettings } from '../../bridge/devices';
import type { LayoutName, LetterLayout, NumVariant } from './layouts';

export const osk = {
  open: signal(false),
  layout: signal<LayoutName>('ar'),
  /** The letter layout to return to from the symbols and the numeric pad. */
  lang: signal<LetterLayout>('ar'),
  numVariant: signal<NumVariant>('decimal'),
  shift: signal(false),
  caps: signal(false),
  /** The field's caption. */
  label: signal(''),
  /** The field's text as the strip shows it (bullets for a password). */
  preview: signal(''),
  /** Where the caret stands in the preview, in characters. */
  caret: signal(0),
  secret: signal(false),
  /** The drawn keyboard's height in pixels, 0 while closed. */
  height: signal(0),

  // This machine's settings.
  enabled: signal(defaultDeviceSettings().osk),
  defaultLang: signal<LetterLayout>('ar'),
  large: signal(false),
};
