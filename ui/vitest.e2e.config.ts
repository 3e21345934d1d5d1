import { defineConfig } from 'vitest/config';

// End-to-end flows against the real program in browser mode (see e2e/support). One file at a time:
// each starts its own program and browser.
export default defineConfig({
  test: {
    include: ['e2e/**/*.e2e.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 120_000,
    hookTimeout: 120_000,
    // A loaded two-core machine can take seconds to draw what a poll waits for.
    expect: { poll: { timeout: 10_000 } },
  },
});
