import { readFileSync } from 'node:fs';
import { defineConfig } from 'vitest/config';

// The program's version is written once, in the project line of the top CMakeLists.txt.
function programVersion(): string {
  const cmake = readFileSync(new URL('../CMakeLists.txt', import.meta.url), 'utf8');
  const found = /project\(qasirola_pos VERSION ([0-9.]+)/.exec(cmake);
  if (!found) throw new Error('CMakeLists.txt: no project version');
  return found[1];
}

// The native host embeds every file of dist/ as it is, so names stay stable from build to build
// (no content hashes) and nothing is inlined as a data: URL (the content policy allows fonts and
// scripts from the program's own origin only).
// `npm run dev` against a running core in browser mode: QASIROLA_CORE=http://127.0.0.1:PORT, then
// open http://127.0.0.1:5173/#token=TOKEN with the token the core printed.
const core = process.env.QASIROLA_CORE;
const proxy = core
  ? {
      '/bridge': { target: core, changeOrigin: true },
      '/events': { target: core, changeOrigin: true },
    }
  : undefined;

export default defineConfig({
  base: './',
  define: { __APP_VERSION__: JSON.stringify(programVersion()) },
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
    rollupOptions: {
      output: {
        entryFileNames: 'assets/app.js',
        chunkFileNames: 'assets/[name].js',
        assetFileNames: (asset) =>
          (asset.names[0] ?? '').endsWith('.css') ? 'assets/app.css' : 'assets/[name][extname]',
      },
    },
  },
  server: { host: '127.0.0.1', port: 5173, strictPort: false, proxy },
  test: {
    include: ['src/**/*.test.ts'],
    environment: 'node',
  },
});
