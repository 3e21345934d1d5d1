// Starts the real program in browser mode with a data folder of its own, for one test file.

import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type { BridgeReply, CallCore, CommandResult } from '../../src/bridge/commands';

export const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');

/** QASIROLA_POS when set, else the most recently built build*\/host/qasirola-pos of the repository. */
export function findProgram(): string {
  const chosen = process.env.QASIROLA_POS;
  if (chosen) return path.resolve(chosen);
  const candidates = readdirSync(REPO_ROOT)
    .filter((name) => name.startsWith('build'))
    .map((name) => path.join(REPO_ROOT, name, 'host', 'qasirola-pos'))
    .filter((file) => existsSync(file))
    .sort((a, b) => statSync(b).mtimeMs - statSync(a).mtimeMs);
  if (!candidates[0]) throw new Error('no build*/host/qasirola-pos found: build the host target or set QASIROLA_POS');
  return candidates[0];
}

export interface RunningProgram {
  /** The address with the token, as printed. */
  url: string;
  origin: string;
  token: string;
  dataHome: string;
  process: ChildProcess;
  /** What the program wrote to standard error so far. */
  stderr(): string;
  /** Calls a bridge command directly, typed as the screens' `call`; a refusal throws its message. */
  bridge: CallCore;
  /** SIGTERM (the program saves and exits 0); resolves to the exit code. */
  stop(options?: { keepData?: boolean }): Promise<number | null>;
}

const ADDRESS_LINE = /browser mode: (http:\/\/127\.0\.0\.1:\d+)\/#token=([0-9a-f]+)/;

export async function startProgram(options: { dataHome?: string; timeoutMs?: number } = {}): Promise<RunningProgram> {
  const binary = findProgram();
  const dataHome = options.dataHome ?? mkdtempSync(path.join(tmpdir(), 'qasirola-e2e-'));
  const child = spawn(binary, ['--serve', '--port', '0'], {
    env: { ...process.env, XDG_DATA_HOME: dataHome },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let errors = '';
  child.stderr!.on('data', (chunk) => (errors += chunk));

  const [origin, token] = await new Promise<[string, string]>((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => fail(new Error(`no address line within the time limit\n${errors}`)), options.timeoutMs ?? 30000);
    const fail = (error: Error) => {
      clearTimeout(timer);
      child.kill('SIGKILL');
      reject(error);
    };
    child.stdout!.on('data', (chunk) => {
      out += chunk;
      const m = ADDRESS_LINE.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve([m[1]!, m[2]!]);
      }
    });
    child.once('exit', (code) => fail(new Error(`program exited (${code}) before serving\n${errors}`)));
    child.once('error', (error) => fail(new Error(`cannot start ${binary}: ${error.message}`)));
  });

  const exited = new Promise<number | null>((resolve) => {
    if (child.exitCode !== null) resolve(child.exitCode);
    else child.once('exit', (code) => resolve(code));
  });

  return {
    url: `${origin}/#token=${token}`,
    origin,
    token,
    dataHome,
    process: child,
    stderr: () => errors,
    async bridge(cmd, args) {
      const response = await fetch(`${origin}/bridge`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Qasirola-Token': token },
        body: JSON.stringify({ cmd, args }),
      });
      const reply = (await response.json()) as BridgeReply<CommandResult<typeof cmd>>;
      if (!reply.ok) throw new Error(reply.error.message ?? `${cmd} failed`);
      return reply.result;
    },
    async stop({ keepData = false } = {}) {
      if (child.exitCode === null) child.kill('SIGTERM');
      const killer = setTimeout(() => child.kill('SIGKILL'), 15000);
      const code = await exited;
      clearTimeout(killer);
      if (!keepData && !options.dataHome) rmSync(dataHome, { recursive: true, force: true });
      return code;
    },
  };
}
