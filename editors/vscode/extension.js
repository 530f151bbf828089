'use strict';
// Starts a language client for the VELK language server when the program
// named by the setting velk.lsp.path (default velk-lsp) can be found; when
// it cannot, the extension gives highlighting and problem matchers only.

const vscode = require('vscode');
const { findServer } = require('./find-server');

let client = null;

async function startClient() {
  const config = vscode.workspace.getConfiguration('velk');
  const command = findServer(config.get('lsp.path', 'velk-lsp'));
  if (!command) return null;
  const { LanguageClient } = require('vscode-languageclient/node');
  const server = { command, args: config.get('lsp.args', []) };
  const started = new LanguageClient(
    'velk',
    'VELK language server',
    { run: server, debug: server },
    {
      documentSelector: [{ scheme: 'file', language: 'velk-asm' }],
      // The assembler's options for every assembly the server makes; with
      // none, the server reads velk.args in the workspace root.
      initializationOptions: { arguments: config.get('arguments', []) },
    },
  );
  try {
    await started.start();
  } catch (error) {
    vscode.window.showWarningMessage(`VELK language server ${command} did not start: ${error.message || error}`);
    return null;
  }
  return started;
}

async function stopClient() {
  const running = client;
  client = null;
  if (running) await running.stop();
}

async function activate(context) {
  client = await startClient();
  context.subscriptions.push(
    vscode.workspace.onDidChangeConfiguration(async (event) => {
      if (!event.affectsConfiguration('velk.lsp') && !event.affectsConfiguration('velk.arguments')) return;
      await stopClient();
      client = await startClient();
    }),
  );
}

function deactivate() {
  return stopClient();
}

module.exports = { activate, deactivate };
