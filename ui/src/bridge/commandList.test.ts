// The command table must name exactly the commands the core registers: both sides are checked
// against one shared list, so a command typed here that the core lacks (or the reverse) fails.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';

const read = (relative: string) => readFileSync(new URL(relative, import.meta.url), 'utf8');

/** The member names of `interface CommandTable`, read from the source (types leave nothing at run time). */
function tableNames(source: string): string[] {
  const start = source.indexOf('export interface CommandTable {');
  if (start < 0) throw new Error('commands.ts: no CommandTable');
  const body = source
    .slice(source.indexOf('{', start) + 1)
    .replace(/\/\*[\s\S]*?\*\//g, '')
    .replace(/\/\/.*$/gm, '');
  const names: string[] = [];
  let depth = 0;
  for (const match of body.matchAll(/[{}]|^\s*([A-Za-z_$][\w$]*)\??\s*:/gm)) {
    if (match[0] === '{') depth += 1;
    else if (match[0] === '}') {
      if (depth === 0) break;
      depth -= 1;
    } else if (depth === 0) names.push(match[1]!);
  }
  return names;
}

describe('the command table', () => {
  it('names exactly the commands of the shared list', () => {
    const listed: string[] = JSON.parse(read('../../../tests/vectors/commands.json')).commands;
    const typed = tableNames(read('./commands.ts'));
    expect(typed.length).toBeGreaterThan(0);
    expect(new Set(typed).size).toBe(typed.length);
    expect(typed.filter((name) => !listed.includes(name))).toEqual([]);
    expect(listed.filter((name) => !typed.includes(name))).toEqual([]);
  });
});
