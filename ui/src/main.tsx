import { render } from 'preact';
import '@fontsource/cairo/400.css';
import '@fontsource/cairo/500.css';
import '@fontsource/cairo/600.css';
import '@fontsource/cairo/700.css';
import '@fontsource/cairo/800.css';
import '@fontsource/cairo/900.css';
import './styles/base.css';
import './styles/screens.css';
import './styles/shell.css';
import { App } from './App';
import { transport } from './bridge/transport';
import { installKeyboard } from './components/keyboard';
import { startUp } from './state/session';

// Chosen once: the native window's channel, or browser mode with the token from the address.
transport();

// Touch tills get larger hit areas and no hover effects.
if ((navigator.maxTouchPoints ?? 0) > 0) document.documentElement.classList.add('touch');

// Before any screen's listeners: the keyboard sees touches and keys first.
installKeyboard();

render(<App />, document.getElementById('app')!);
document.getElementById('splash')?.remove();
void startUp();
