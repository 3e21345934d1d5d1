// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { barcodeSvg } from './barcodeSvg';

// The test document has no canvas; the library only measures the digits' text with it.
HTMLCanvasElement.prototype.getContext = (() => ({
  font: '',
  measureText: (text: string) => ({ width: text.length * 9 }),
})) as unknown as HTMLCanvasElement['getContext'];

describe('barcodeSvg', () => {
  it('draws an EAN-13 and a Code 128 as scalable SVG with the digits under the bars', async () => {
    for (const code of ['6111000000014', 'AB-5001']) {
      const svg = await barcodeSvg(code);
      expect(svg).toMatch(/^<svg/);
      expect(svg).toContain('viewBox="0 0 ');
      expect(svg).not.toMatch(/^<svg[^>]* width="/);
      expect(svg!.replace(/<[^>]*>/g, '')).toBe(code);
      expect((svg!.match(/<rect/g) ?? []).length).toBeGreaterThan(10);
    }
  });

  it('gives nothing for a code no symbology can carry', async () => {
    expect(await barcodeSvg('شاي')).toBeNull();
  });
});
