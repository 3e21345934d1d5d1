// The two ways to reach the core: the native window's message handler, or, in browser mode, HTTP on
// the loopback server that served this page. The choice is made once, when the page starts.

import type { BridgeReply } from './commands';

export interface Transport {
  readonly kind: 'native' | 'browser';
  send(cmd: string, args: unknown): Promise<BridgeReply<unknown>>;
  /** Starts delivering core events to `onEvent`; returns a function that stops it. */
  listen(onEvent: (record: unknown) => void): () => void;
}

interface NativeHandler {
  postMessage(message: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: Record<string, NativeHandler | undefined> };
    __qasirolaEvent?: (record: unknown) => void;
  }
}

export const TOKEN_KEY = 'qasirola.token';

export const CORE_UNREACHABLE_MESSAGE = 'تعذر الاتصال بالبرنامج. تأكد أنه يعمل ثم أعد المحاولة.';

function nativeHandler(): NativeHandler | undefined {
  if (typeof window === 'undefined') return undefined;
  return window.webkit?.messageHandlers?.qasirola;
}

export function nativeTransport(handler: NativeHandler): Transport {
  return {
    kind: 'native',
    async send(cmd, args) {
      const reply = await handler.postMessage({ cmd, args });
      // The host may hand the reply back as JSON text or as an object.
      return (typeof reply === 'string' ? JSON.parse(reply) : reply) as BridgeReply<unknown>;
    },
    listen(onEvent) {
      const receive = (record: unknown) => onEvent(typeof record === 'string' ? JSON.parse(record) : record);
      window.__qasirolaEvent = receive;
      return () => {
        if (window.__qasirolaEvent === receive) delete window.__qasirolaEvent;
      };
    },
  };
}

/** Takes "#token=…" out of the address bar into sessionStorage, and returns the token. */
export function adoptToken(): string {
  const match = /(?:^#|&)token=([^&]+)/.exec(window.location.hash);
  if (match) {
    const token = decodeURIComponent(match[1]!);
    try {
      sessionStorage.setItem(TOKEN_KEY, token);
    } catch {
      // Storage refused (private mode): the token still works for this page's life.
    }
    history.replaceState(null, '', window.location.pathname + window.location.search);
    return token;
  }
  try {
    return sessionStorage.getItem(TOKEN_KEY) ?? '';
  } catch {
    return '';
  }
}

export function browserTransport(token: string): Transport {
  return {
    kind: 'browser',
    async send(cmd, args) {
      let response: Response;
      try {
        response = await fetch('/bridge', {
          method: 'POST',
          headers: { 'Content-Type': 'application/json', 'X-Qasirola-Token': token },
          body: JSON.stringify({ cmd, args }),
        });
      } catch (e) {
        const detail = String((e as Error)?.message ?? e);
        return { ok: false, error: { name: 'Error', code: 'transport', message: CORE_UNREACHABLE_MESSAGE, detail } };
      }
      if (!response.ok) {
        const text = await response.text().catch(() => '');
        try {
          return JSON.parse(text) as BridgeReply<unknown>;
        } catch {
          const code = `http_${response.status}`;
          return { ok: false, error: { name: 'Error', code, message: CORE_UNREACHABLE_MESSAGE, detail: code } };
        }
      }
      return (await response.json()) as BridgeReply<unknown>;
    },
    listen(onEvent) {
      if (typeof EventSource === 'undefined') return () => {};
      const source = new EventSource(`/events?token=${encodeURIComponent(token)}`);
      source.onmessage = (message) => {
        try {
          onEvent(JSON.parse(message.data as string));
        } catch {
          // A malformed record is dropped; the stream goes on.
        }
      };
      return () => source.close();
    },
  };
}

let chosen: Transport | undefined;

export function transport(): Transport {
  if (!chosen) {
    const handler = nativeHandler();
    chosen = handler ? nativeTransport(handler) : browserTransport(adoptToken());
  }
  return chosen;
}

/** For tests: replaces the transport chosen at start. */
export function setTransport(t: Transport | undefined): void {
  chosen = t;
}
