// SPDX-License-Identifier: MIT
// gvrun --dap: the single-step round trip (next request to stopped event) on a loop,
// through @vscode/debugadapter-testsupport's DebugClient (scripts/install-node-tools.sh).
// Run: node bench/dap_bench.js build/runtime/gvrun [STEPS]. Not a test: prints medians.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { DebugClient } = require(path.join(__dirname, '..', 'tests', 'editors', 'node_modules',
  '@vscode', 'debugadapter-testsupport'));

const steps = Number(process.argv[3] || 500);
const script = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'dap-bench-')), 'loop.gvc');
fs.writeFileSync(script, ':again\n%A = @SUCC(%A)\nGOTO again\n');
(async () => {
  const dc = new DebugClient(path.resolve(process.argv[2]), '--dap', 'grovane', {}, true);
  await dc.start();
  await dc.initializeRequest();
  await dc.launch({ program: script, args: [], console: true });
  await dc.setBreakpointsRequest({ source: { path: script }, breakpoints: [{ line: 2 }] });
  let stopping = dc.waitForEvent('stopped');
  await dc.configurationDoneRequest();
  await stopping;
  const times = [];
  for (let i = 0; i < steps; ++i) {
    const start = process.hrtime.bigint();
    stopping = dc.waitForEvent('stopped');
    await dc.nextRequest({ threadId: 1 });
    await stopping;
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  times.sort((a, b) => a - b);
  process.stdout.write(`${steps} single steps: median ${times[steps >> 1].toFixed(3)} ms, ` +
    `90th percentile ${times[Math.floor(steps * 0.9)].toFixed(3)} ms (goal < 5 ms)\n`,
    async () => { await dc.disconnectRequest(); dc.stopAdapter(); process.exit(0); });
})();
