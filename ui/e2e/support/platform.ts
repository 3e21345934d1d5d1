// Starts the stand-in online-store platform built beside the program, for one test file.

import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { findProgram } from './program';

export interface RunningPlatform {
  baseUrl: string;
  /** A call to the simulator's own control interface (never faulted, no token). */
  admin<T = unknown>(method: 'GET' | 'POST', route: string, body?: unknown): Promise<T>;
  stop(): Promise<void>;
}

/** The simulator of the same build as the program under test. */
function findSimulator(): string {
  const chosen = process.env.QASIROLA_PLATFORM_SIM;
  if (chosen) return path.resolve(chosen);
  const beside = path.resolve(path.dirname(findProgram()), '../tools/qasirola-platform-sim');
  if (!existsSync(beside)) throw new Error(`no simulator at ${beside}: build the qasirola-platform-sim target`);
  return beside;
}

const ADDRESS_LINE = /platform simulator: (http:\/\/127\.0\.0\.1:\d+)/;

export async function startPlatform(): Promise<RunningPlatform> {
  const child = spawn(findSimulator(), ['--port', '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  const baseUrl = await new Promise<string>((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('no address line from the simulator')), 15000);
    child.stdout!.on('data', (chunk) => {
      out += chunk;
      const m = ADDRESS_LINE.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]!);
      }
    });
    child.once('exit', (code) => reject(new Error(`simulator exited (${code})`)));
  });
  return {
    baseUrl,
    async admin<T>(method: 'GET' | 'POST', route: string, body: unknown = {}) {
      const response = await fetch(`${baseUrl}/__sim/${route}`, {
        method,
        headers: method === 'POST' ? { 'Content-Type': 'application/json' } : {},
        body: method === 'POST' ? JSON.stringify(body) : undefined,
      });
      if (!response.ok) throw new Error(`simulator ${route}: HTTP ${response.status}`);
      return (await response.json()) as T;
    },
    async stop() {
      if (child.exitCode !== null) return;
      const exited = new Promise<void>((resolve) => child.once('exit', () => resolve()));
      child.kill('SIGTERM');
      await exited;
    },
  };
}
