// SPDX-License-Identifier: MIT
// Drives gvls through vscode-jsonrpc, the JSON-RPC library of a widely used editor's
// language client: initialise, open, diagnostics, change, hover, completion, signature
// help, definition, references, symbols, shutdown. Exit 0 when every answer is right.
'use strict';
// A session that stalls (a promise nobody resolves) must not pass by emptying the loop.
process.on('beforeExit', () => {
  console.error('FAIL: the session stopped half-way');
  process.exit(1);
});
const assert = require('assert');
const path = require('path');
const { spawn } = require('child_process');
let rpc;
try {
  rpc = require(path.join(__dirname, 'node_modules', 'vscode-jsonrpc', 'node'));
} catch (e) {
  console.log('SKIP: vscode-jsonrpc is not installed (run scripts/install-node-tools.sh)');
  process.exit(77);
}

const gvls = process.argv[2];
const child = spawn(gvls, [], { stdio: ['pipe', 'pipe', 'inherit'] });
const connection = rpc.createMessageConnection(
  new rpc.StreamMessageReader(child.stdout), new rpc.StreamMessageWriter(child.stdin));
const diagnostics = [];
connection.onNotification('textDocument/publishDiagnostics', (p) => diagnostics.push(p));
connection.listen();

const uri = 'file:///tmp/session.gvc';
const script = ['%A = @LEN(abc)', 'GOTO done', 'INFO never', ':done', 'INFO %A'].join('\n');

function waitFor(count) {
  return new Promise((resolve, reject) => {
    const started = Date.now();
    const poll = () => {
      if (diagnostics.length >= count) return resolve(diagnostics[count - 1]);
      if (Date.now() - started > 10000) return reject(new Error('no diagnostics'));
      setTimeout(poll, 10);
    };
    poll();
  });
}

(async () => {
  const init = await connection.sendRequest('initialize',
    { processId: process.pid, rootUri: null, capabilities: {} });
  assert.strictEqual(init.capabilities.hoverProvider, true);
  connection.sendNotification('initialized', {});
  connection.sendNotification('textDocument/didOpen',
    { textDocument: { uri, languageId: 'grovane', version: 1, text: script } });
  let published = await waitFor(1);
  assert.deepStrictEqual(published.diagnostics.map((d) => [d.range.start.line, d.severity]),
    [[2, 2]], JSON.stringify(published));

  connection.sendNotification('textDocument/didChange', {
    textDocument: { uri, version: 2 },
    contentChanges: [{ text: script.replace('GOTO done', 'GOTO dne') }],
  });
  published = await waitFor(2);
  const error = published.diagnostics.find((d) => d.severity === 1);
  assert.ok(error && error.code === 12 && /Label not found/.test(error.message),
    JSON.stringify(published));
  // The whole label is marked.
  assert.deepStrictEqual([error.range.start, error.range.end],
    [{ line: 1, character: 5 }, { line: 1, character: 8 }]);
  // A character above U+FFFF is two UTF-16 units, as LSP counts columns.
  connection.sendNotification('textDocument/didChange', {
    textDocument: { uri, version: 3 },
    contentChanges: [{ text: script.replace('GOTO done', '%Z = \u{1F600}@FOO(1)') }],
  });
  published = await waitFor(3);
  const wide = published.diagnostics.find((d) => d.code === 7);
  assert.ok(wide, JSON.stringify(published));
  assert.strictEqual(wide.range.start.character, 7);
  connection.sendNotification('textDocument/didChange',
    { textDocument: { uri, version: 4 }, contentChanges: [{ text: script }] });
  await waitFor(4);

  const hover = await connection.sendRequest('textDocument/hover',
    { textDocument: { uri }, position: { line: 0, character: 7 } });
  assert.match(hover.contents.value, /@LEN/);
  assert.match(hover.contents.value, /@LEN\(text\)/);
  const commandHover = await connection.sendRequest('textDocument/hover',
    { textDocument: { uri }, position: { line: 1, character: 1 } });
  assert.match(commandHover.contents.value, /GOTO label/);

  // A line's first word: commands and variables; further on: labels, elements, styles.
  const completion = await connection.sendRequest('textDocument/completion',
    { textDocument: { uri }, position: { line: 2, character: 0 } });
  const words = completion.map((item) => item.label);
  for (const want of ['INFO', 'DIALOG', '%A'])
    assert.ok(words.includes(want), `completion lacks ${want}`);
  assert.ok(!words.includes('DONE'));
  const target = await connection.sendRequest('textDocument/completion',
    { textDocument: { uri }, position: { line: 1, character: 5 } });
  const targets = target.items.map((item) => item.label);
  for (const want of ['DONE', 'BUTTON', 'PASSWORD'])
    assert.ok(targets.includes(want), `completion after GOTO lacks ${want}`);
  assert.ok(!targets.includes('INFO'));
  const functions = await connection.sendRequest('textDocument/completion',
    { textDocument: { uri }, position: { line: 0, character: 6 } });
  assert.ok(functions.some((item) => item.label === 'SUBSTR'));

  const signature = await connection.sendRequest('textDocument/signatureHelp',
    { textDocument: { uri }, position: { line: 0, character: 12 } });
  assert.match(signature.signatures[0].label, /@LEN\(text\)/);

  const definition = await connection.sendRequest('textDocument/definition',
    { textDocument: { uri }, position: { line: 1, character: 6 } });
  assert.strictEqual(definition[0].range.start.line, 3);
  const references = await connection.sendRequest('textDocument/references',
    { textDocument: { uri }, position: { line: 3, character: 2 }, context: {} });
  assert.deepStrictEqual(references.map((r) => r.range.start.line).sort(), [1, 3]);
  const symbols = await connection.sendRequest('textDocument/documentSymbol',
    { textDocument: { uri } });
  assert.deepStrictEqual(symbols.map((s) => s.name), ['done']);

  await connection.sendRequest('shutdown');
  connection.sendNotification('exit');
  const status = await new Promise((resolve) => child.on('exit', resolve));
  assert.strictEqual(status, 0);
  console.log('gvls session: every answer as expected');
  process.exit(0);
})().catch((e) => {
  console.error(e);
  child.kill();
  process.exit(1);
});
