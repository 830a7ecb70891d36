// SPDX-License-Identifier: MIT
// The Visual Grovane extension: starts the gvls language server for .gvc files and
// hands debug sessions of type "grovane" to gvrun --dap.
'use strict';
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

function activate(context) {
  const settings = vscode.workspace.getConfiguration('grovane');
  client = new LanguageClient('grovane', 'Visual Grovane',
    { command: settings.get('serverPath', 'gvls'), args: [] },
    { documentSelector: [{ language: 'grovane' }] });
  client.start();
  context.subscriptions.push(vscode.debug.registerDebugAdapterDescriptorFactory('grovane', {
    createDebugAdapterDescriptor() {
      const runtime = vscode.workspace.getConfiguration('grovane').get('runtimePath', 'gvrun');
      return new vscode.DebugAdapterExecutable(runtime, ['--dap']);
    },
  }));
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
