// A stand-in for the core in unit tests (nothing of the app imports it): each command is answered
// by a handler typed from the command table, so a fake answer that no longer fits the real command
// fails the type check. Every command sent is kept, in order.

import { BridgeError, errorMessage } from './client';
import type { BridgeReply, CommandTable, NativeCommandTable } from './commands';
import { setTransport, type Transport } from './transport';

type FakeTable = CommandTable & NativeCommandTable;
type FakeName = keyof FakeTable;

/** A handler gives the result, at once or later; what it throws is answered as a refusal. */
export type FakeHandlers = {
  [K in FakeName]?: (args: FakeTable[K]['args']) => FakeTable[K]['result'] | Promise<FakeTable[K]['result']>;
};

export type SentCommand = { [K in FakeName]: { cmd: K; args: FakeTable[K]['args'] } }[FakeName];

export interface FakeCore {
  /** Every command sent, in order. */
  readonly sent: SentCommand[];
  /** The names of the commands sent, in order. */
  names(): FakeName[];
  /** Adds or replaces handlers. */
  answer(handlers: FakeHandlers): void;
}

/** A refusal as the core sends it, for a handler to throw. */
export function refusal(message: string, code = 'error'): BridgeError {
  return new BridgeError('PosError', code, message);
}

function refused(error: unknown): BridgeReply<never> {
  if (error instanceof BridgeError) return { ok: false, error: { name: error.name, code: error.code, message: error.message } };
  return { ok: false, error: { name: 'Error', code: 'error', message: errorMessage(error) } };
}

/**
 * Puts a fake core behind `call` until `setTransport(undefined)`. A command without a handler is
 * refused with "unexpected {name}". `kind` 'native' stands for the native window.
 */
export function installFakeCore(handlers: FakeHandlers = {}, kind: Transport['kind'] = 'browser'): FakeCore {
  const sent: SentCommand[] = [];
  const table: FakeHandlers = { ...handlers };
  setTransport({
    kind,
    send(cmd, args) {
      sent.push({ cmd, args } as SentCommand);
      const handler = table[cmd as FakeName] as ((args: unknown) => unknown) | undefined;
      if (!handler) return Promise.resolve(refused(new Error(`unexpected ${cmd}`)));
      try {
        return Promise.resolve(handler(args)).then((result) => ({ ok: true as const, result }), refused);
      } catch (error) {
        return Promise.resolve(refused(error));
      }
    },
    listen: () => () => {},
  });
  return {
    sent,
    names: () => sent.map((s) => s.cmd),
    answer: (more) => void Object.assign(table, more),
  };
}
