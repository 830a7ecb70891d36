// SPDX-License-Identifier: MIT
// gvrun --dap driven by @vscode/debugadapter-testsupport's DebugClient, the protocol's
// own test client: breakpoints and BREAK lines, continue, next, the GOSUB stack,
// parameters, variables, lists and the status flag, a read-only evaluate, INFO and WARN
// as output, pause, a script error as a stop, and the exit code. Exit 0 when all hold.
'use strict';
// A session that stalls (a promise nobody resolves) must not pass by emptying the loop.
process.on('beforeExit', () => {
  console.error('FAIL: the session stopped half-way');
  process.exit(1);
});
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
let DebugClient;
try {
  ({ DebugClient } = require(path.join(__dirname, 'node_modules', '@vscode', 'debugadapter-testsupport')));
} catch (e) {
  console.log('SKIP: @vscode/debugadapter-testsupport is not installed (scripts/install-node-tools.sh)');
  process.exit(77);
}

const gvrun = path.resolve(process.argv[2]);
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'gvrun-dap-'));
const write = (name, lines) => {
  const file = path.join(folder, name);
  fs.writeFileSync(file, lines.join('\n') + '\n');
  return file;
};

const main = write('main.gvc', [
  '%A = first',                 // 1
  'LIST 1,CREATE',              // 2
  'LIST 1,ADD,x',               // 3
  'GOSUB sub',                  // 4
  'INFO after %1',              // 5
  'BREAK',                      // 6
  'WARN careful',               // 7
  'STOP',                       // 8
  ':sub',                       // 9
  '%B = in sub',                // 10
  'EXIT',                       // 11
]);
const failing = write('failing.gvc', ['INFO one', 'GOTO nowhere', 'INFO never']);
const looping = write('looping.gvc', [':again', '%A = @SUCC(%A)', 'GOTO again']);
const counting = write('counting.gvc',
  ['%N = 0', 'REPEAT', '  %N = @SUCC(%N)', 'UNTIL @EQUAL(%N,3)', 'INFO %N']);

function client(env) {
  const dc = new DebugClient(gvrun, '--dap', 'grovane', env ? { env } : {}, true);
  dc.defaultTimeout = 10000;
  return dc;
}

// Every output event of a client, as it comes.
function collectOutput(dc) {
  const seen = [];
  dc.on('output', (event) => seen.push(event.body));
  return seen;
}

async function outputs(seen, category, text) {
  const started = Date.now();
  while (!seen.some((o) => o.category === category && o.output.includes(text))) {
    if (Date.now() - started > 10000) throw new Error(`no ${category} output ${text}: ${JSON.stringify(seen)}`);
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

async function session() {
  const dc = client();
  const seen = collectOutput(dc);
  await dc.start();
  const init = await dc.initializeRequest();
  assert.ok(init.body.supportsConfigurationDoneRequest);
  await dc.launch({ program: main, args: ['one', 'two'], console: true });
  await dc.setBreakpointsRequest({ source: { path: main }, breakpoints: [{ line: 10 }] });
  let stopping = dc.waitForEvent('stopped');
  await dc.configurationDoneRequest();

  // The breakpoint inside the subroutine: two frames, the GOSUB line below.
  let stopped = await stopping;
  assert.strictEqual(stopped.body.reason, 'breakpoint');
  let trace = await dc.stackTraceRequest({ threadId: 1 });
  assert.deepStrictEqual(trace.body.stackFrames.map((f) => f.line), [10, 4]);
  const scopes = await dc.scopesRequest({ frameId: 0 });
  const ref = (name) => scopes.body.scopes.find((s) => s.name === name).variablesReference;
  const parameters = await dc.variablesRequest({ variablesReference: ref('Parameters') });
  assert.strictEqual(parameters.body.variables.find((v) => v.name === '%2').value, 'two');
  const variables = await dc.variablesRequest({ variablesReference: ref('Variables') });
  const value = (name) => variables.body.variables.find((v) => v.name === name).value;
  assert.strictEqual(value('%A'), 'first');
  assert.strictEqual(value('%B'), '');
  assert.strictEqual(value('@OK()'), '1');
  const lists = await dc.variablesRequest({ variablesReference: ref('Lists') });
  assert.strictEqual(lists.body.variables[0].name, 'List 1');
  const items = await dc.variablesRequest({ variablesReference: lists.body.variables[0].variablesReference });
  assert.deepStrictEqual(items.body.variables.map((v) => v.value), ['x']);

  // evaluate: read-only calls only; the run's state stays as it was.
  const evaluated = await dc.evaluateRequest({ expression: '@UPPER(%A)-@LEN(%1)' });
  assert.strictEqual(evaluated.body.result, 'FIRST-3');
  await assert.rejects(dc.evaluateRequest({ expression: '@NEXT(1)' }), /not evaluated/);
  // An evaluation's error is its answer; the status flag it cleared is the run's again.
  await assert.rejects(dc.evaluateRequest({ expression: '@SUCC(abc)' }), /Non-numeric value/);
  await assert.rejects(dc.evaluateRequest({ expression: '@LEN(abc' }), /Mismatched brackets/);
  assert.strictEqual((await dc.evaluateRequest({ expression: '@NUMERIC(x)' })).body.result, '');
  const status = await dc.variablesRequest({ variablesReference: ref('Variables') });
  assert.strictEqual(status.body.variables.find((v) => v.name === '@OK()').value, '1');

  // next: one line.
  stopping = dc.waitForEvent('stopped');
  await dc.nextRequest({ threadId: 1 });
  stopped = await stopping;
  assert.strictEqual(stopped.body.reason, 'step');
  trace = await dc.stackTraceRequest({ threadId: 1 });
  assert.strictEqual(trace.body.stackFrames[0].line, 11);
  const after = await dc.variablesRequest({ variablesReference: ref('Variables') });
  assert.strictEqual(after.body.variables.find((v) => v.name === '%B').value, 'in sub');

  // continue: INFO as output, then the BREAK line stops the run.
  stopping = dc.waitForEvent('stopped');
  await dc.continueRequest({ threadId: 1 });
  stopped = await stopping;
  assert.strictEqual(stopped.body.reason, 'breakpoint');
  trace = await dc.stackTraceRequest({ threadId: 1 });
  assert.strictEqual(trace.body.stackFrames[0].line, 7);
  await outputs(seen, 'stdout', 'after one');
  assert.ok(!seen.some((o) => o.output.includes('careful')), 'WARN ran before BREAK');
  const exited = dc.waitForEvent('exited');
  const terminated = dc.waitForEvent('terminated');
  await dc.continueRequest({ threadId: 1 });
  await outputs(seen, 'stderr', 'careful');
  assert.strictEqual((await exited).body.exitCode, 0);
  await terminated;
  await dc.disconnectRequest();
  dc.stopAdapter();
}

async function failingRun() {
  const dc = client();
  await dc.start();
  await dc.initializeRequest();
  await dc.launch({ program: failing, args: [], console: true });
  const stopping = dc.waitForEvent('stopped');
  await dc.configurationDoneRequest();
  const stopped = await stopping;
  assert.strictEqual(stopped.body.reason, 'exception');
  assert.match(stopped.body.description, /Label not found/);
  const trace = await dc.stackTraceRequest({ threadId: 1 });
  assert.strictEqual(trace.body.stackFrames[0].line, 2);
  const exited = dc.waitForEvent('exited');
  await dc.continueRequest({ threadId: 1 });
  assert.strictEqual((await exited).body.exitCode, 12);
  await dc.disconnectRequest();
  dc.stopAdapter();
}

async function pausedLoop() {
  const dc = client();
  await dc.start();
  await dc.initializeRequest();
  await dc.launch({ program: looping, args: [], console: true });
  await dc.configurationDoneRequest();
  await new Promise((resolve) => setTimeout(resolve, 200));
  const stopping = dc.waitForEvent('stopped');
  await dc.pauseRequest({ threadId: 1 });
  const stopped = await stopping;
  assert.strictEqual(stopped.body.reason, 'pause');
  const scopes = await dc.scopesRequest({ frameId: 0 });
  const variables = await dc.variablesRequest({ variablesReference: scopes.body.scopes[1].variablesReference });
  assert.ok(Number(variables.body.variables[0].value) > 0);
  await dc.disconnectRequest();
  dc.stopAdapter();
}

// A breakpoint inside a loop stops the run every time the loop comes back to it, and
// evaluating there changes nothing.
async function loopBreakpoint() {
  const dc = client();
  const seen = collectOutput(dc);
  await dc.start();
  await dc.initializeRequest();
  await dc.launch({ program: counting, args: [], console: true });
  await dc.setBreakpointsRequest({ source: { path: counting }, breakpoints: [{ line: 3 }] });
  let stopping = dc.waitForEvent('stopped');
  await dc.configurationDoneRequest();
  const values = [];
  for (let round = 0; round < 3; ++round) {
    await stopping;
    const evaluated = await dc.evaluateRequest({ expression: '@SUCC(%N)' });
    const variables = await dc.variablesRequest({ variablesReference: 2 });
    values.push([variables.body.variables.find((v) => v.name === '%N').value, evaluated.body.result]);
    stopping = round < 2 ? dc.waitForEvent('stopped') : dc.waitForEvent('exited');
    await dc.continueRequest({ threadId: 1 });
  }
  assert.deepStrictEqual(values, [['0', '1'], ['1', '2'], ['2', '3']]);
  assert.strictEqual((await stopping).body.exitCode, 0);
  await outputs(seen, 'stdout', '3');
  await dc.disconnectRequest();
  dc.stopAdapter();
}

// "console": false runs on the desktop: refused with a message without one; with a
// desktop (GVRUN_DAP_DESKTOP=1 under dap_desktop_test.py's private X server) the run stops
// at its breakpoint there and ends.
async function desktopRun() {
  const script = write('desktop.gvc', ['%A = desktop', '%B = @SUCC(1)', 'STOP']);
  const headless = Object.assign({}, process.env);
  delete headless.DISPLAY;
  delete headless.WAYLAND_DISPLAY;
  let dc = client(headless);
  await dc.start();
  await dc.initializeRequest();
  await assert.rejects(dc.launch({ program: script, args: [], console: false }), /no desktop/);
  await dc.disconnectRequest();
  dc.stopAdapter();
  if (process.env.GVRUN_DAP_DESKTOP !== '1') return;
  dc = client(process.env);
  await dc.start();
  await dc.initializeRequest();
  await dc.launch({ program: script, args: [], console: false });
  await dc.setBreakpointsRequest({ source: { path: script }, breakpoints: [{ line: 2 }] });
  const stopping = dc.waitForEvent('stopped');
  await dc.configurationDoneRequest();
  assert.strictEqual((await stopping).body.reason, 'breakpoint');
  const variables = await dc.variablesRequest({ variablesReference: 2 });
  assert.strictEqual(variables.body.variables.find((v) => v.name === '%A').value, 'desktop');
  const exited = dc.waitForEvent('exited');
  await dc.continueRequest({ threadId: 1 });
  assert.strictEqual((await exited).body.exitCode, 0);
  await dc.disconnectRequest();
  dc.stopAdapter();
}

(async () => {
  const started = Date.now();
  await desktopRun();
  if (process.env.GVRUN_DAP_DESKTOP === '1') {
    process.stdout.write('gvrun --dap: the desktop run as expected\n', () => process.exit(0));
    return;
  }
  await loopBreakpoint();
  await session();
  await failingRun();
  await pausedLoop();
  fs.rmSync(folder, { recursive: true, force: true });
  process.stdout.write(`gvrun --dap: five sessions as expected in ${Date.now() - started} ms\n`,
    () => process.exit(0));
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
