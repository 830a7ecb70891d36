// SPDX-License-Identifier: MIT
// gvls on a 100,000-line script: how long opening (check and diagnostics), hover and
// completion take, answered through vscode-jsonrpc (scripts/install-node-tools.sh).
// Run: node bench/lsp_bench.js build/languageserver/gvls. Not a test: prints medians.
'use strict';
const path = require('path');
const { spawn } = require('child_process');
const rpc = require(path.join(__dirname, '..', 'tests', 'editors', 'node_modules', 'vscode-jsonrpc', 'node'));

const child = spawn(process.argv[2], [], { stdio: ['pipe', 'pipe', 'inherit'] });
const c = rpc.createMessageConnection(new rpc.StreamMessageReader(child.stdout),
  new rpc.StreamMessageWriter(child.stdin));
let opened = null;
c.onNotification('textDocument/publishDiagnostics', () => opened && opened());
c.listen();
const lines = [];
for (let b = 0; lines.length < 100000; ++b)
  lines.push(`:start${b}`, '%A = @SUCC(%A)', 'IF @GREATER(%A,10)', `  INFO big ${b}`, 'END',
    `GOSUB sub${b}`, `GOTO next${b}`, `:sub${b}`, 'EXIT', `:next${b}`);
const uri = 'file:///tmp/big.gvc';
const median = (xs) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)];
(async () => {
  await c.sendRequest('initialize', { processId: process.pid, rootUri: null, capabilities: {} });
  let t = process.hrtime.bigint();
  await new Promise((resolve) => {
    opened = resolve;
    c.sendNotification('textDocument/didOpen',
      { textDocument: { uri, languageId: 'grovane', version: 1, text: lines.join('\n') } });
  });
  const openMs = Number(process.hrtime.bigint() - t) / 1e6;
  const hover = [], completion = [], labels = [];
  for (let i = 0; i < 21; ++i) {
    const line = 50000 + i * 10 + 1;
    t = process.hrtime.bigint();
    await c.sendRequest('textDocument/hover', { textDocument: { uri }, position: { line, character: 8 } });
    hover.push(Number(process.hrtime.bigint() - t) / 1e6);
    t = process.hrtime.bigint();
    await c.sendRequest('textDocument/completion', { textDocument: { uri }, position: { line: line + 3, character: 0 } });
    completion.push(Number(process.hrtime.bigint() - t) / 1e6);
    t = process.hrtime.bigint();
    await c.sendRequest('textDocument/completion', { textDocument: { uri }, position: { line: line + 4, character: 6 } });
    labels.push(Number(process.hrtime.bigint() - t) / 1e6);
  }
  console.log(`open+diagnostics ${openMs.toFixed(1)} ms; hover median ${median(hover).toFixed(2)} ms; ` +
    `completion of a command median ${median(completion).toFixed(2)} ms, of a label after GOSUB ` +
    `${median(labels).toFixed(2)} ms (goal < 50 ms)`);
  await c.sendRequest('shutdown');
  c.sendNotification('exit');
})();
