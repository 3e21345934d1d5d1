import type { BridgeReply, CallCore, CommandArgs, CommandName, CommandResult, CoreEvent } from './commands';
import { transport } from './transport';

const UNEXPECTED_MESSAGE = 'خطأ غير متوقع في البرنامج.';

/** A refusal or failure reported by the core, or a failure to reach it. */
export class BridgeError extends Error {
  readonly code: string;

  constructor(name: string, code: string, message: string) {
    super(message);
    this.name = name;
    this.code = code;
  }
}

/** The result of a reply record, or its error thrown as a BridgeError. */
export function resultOf<T>(reply: BridgeReply<unknown> | undefined): T {
  if (reply && reply.ok === true) return reply.result as T;
  const error = (reply && 'error' in reply && reply.error) || {};
  throw new BridgeError(error.name ?? 'Error', error.code ?? 'error', error.message ?? UNEXPECTED_MESSAGE);
}

export const call: CallCore = async <K extends CommandName>(cmd: K, args: CommandArgs<K>) =>
  resultOf<CommandResult<K>>(await transport().send(cmd, args));

/** Starts the stream of core events. */
export function listenToCore(onEvent: (event: CoreEvent) => void): () => void {
  return transport().listen((record) => {
    if (record && typeof record === 'object' && typeof (record as { type?: unknown }).type === 'string') {
      onEvent(record as CoreEvent);
    }
  });
}

/** The text of any thrown value, as shown to the user. */
export function errorMessage(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'string') return error;
  return String(error);
}
