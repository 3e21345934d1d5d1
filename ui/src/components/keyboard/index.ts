export { attachField, closeKeyboard, installKeyboard, pressKey, setKeyboardEnabled } from './keyboard';
export { KeyboardSettings } from './KeyboardSettings';
export { OnScreenKeyboard } from './OnScreenKeyboard';
export { osk } from './oskState';
