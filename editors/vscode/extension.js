'use strict';
// Starts a language client for the VELK language server when the program
// named by the setting velk.lsp.path (default velk-lsp) can be found; when
// it cannot, the extension says so once for that setting and gives
// highlighting and problem matchers only.

const vscode = require('vscode');
const { findServer } = require('./find-server');

// The files whose changes on disk the server hears of: the sources it may
// assemble as main files or includes, and the options file.
const WATCHED = '**/{*.a80,*.z80,*.asm,*.s,*.inc,velk.args}';
const OPEN_SETTINGS = 'Open Settings';

function workspaceFolder() {
  const folders = vscode.workspace.workspaceFolders;
  return folders && folders.length ? folders[0].uri.fsPath : undefined;
}

// The options the server gets at start-up: the assembler's options only
// when some are set, so that an empty setting lets the server read
// velk.args; the inlay hints only when the user asks for them.
function initializationOptions(config) {
  const options = {};
  const args = config.get('arguments', []);
  if (Array.isArray(args) && args.length) options.arguments = args.map(String);
  const hints = config.get('inlayHints', 'off');
  if (typeof hints === 'string' && hints !== 'off') options.inlayHints = hints;
  return Object.keys(options).length ? options : undefined;
}

// One running extension: its client and the settings it already warned about.
class Session {
  constructor() {
    this.client = null;
    this.watcher = null;
    this.warnedFor = new Set();
  }

  notFound(setting, workspace) {
    if (this.warnedFor.has(setting)) return;
    this.warnedFor.add(setting);
    const where = workspace ? ` (from ${workspace})` : '';
    const text =
      `VELK: the language server "${setting}" was not found on PATH or as a file${where}. ` +
      'Set velk.lsp.path to its program; until then the extension gives highlighting and problem matchers only.';
    Promise.resolve(vscode.window.showWarningMessage(text, OPEN_SETTINGS)).then((choice) => {
      if (choice === OPEN_SETTINGS) vscode.commands.executeCommand('workbench.action.openSettings', 'velk.lsp.path');
    }, () => {});
  }

  async start() {
    const config = vscode.workspace.getConfiguration('velk');
    const setting = config.get('lsp.path', 'velk-lsp');
    const workspace = workspaceFolder();
    const command = findServer(setting, process.env, { workspace });
    if (!command) {
      this.notFound(String(setting), workspace);
      return;
    }
    const { LanguageClient } = require('vscode-languageclient/node');
    const server = { command, args: config.get('lsp.args', []), options: workspace ? { cwd: workspace } : undefined };
    if (!server.options) delete server.options;
    this.watcher = vscode.workspace.createFileSystemWatcher(WATCHED);
    const clientOptions = {
      documentSelector: [{ scheme: 'file', language: 'velk-asm' }],
      synchronize: { fileEvents: this.watcher },
    };
    const options = initializationOptions(config);
    if (options) clientOptions.initializationOptions = options;
    const started = new LanguageClient('velk', 'VELK language server', { run: server, debug: server }, clientOptions);
    try {
      await started.start();
    } catch (error) {
      vscode.window.showWarningMessage(`VELK language server ${command} did not start: ${error.message || error}`);
      this.disposeWatcher();
      return;
    }
    this.client = started;
  }

  disposeWatcher() {
    if (this.watcher) this.watcher.dispose();
    this.watcher = null;
  }

  async stop() {
    const running = this.client;
    this.client = null;
    this.disposeWatcher();
    if (running) await running.stop();
  }
}

let session = null;

async function activate(context) {
  const current = new Session();
  session = current;
  await current.start();
  context.subscriptions.push(
    vscode.workspace.onDidChangeConfiguration(async (event) => {
      if (!['velk.lsp', 'velk.arguments', 'velk.inlayHints'].some((s) => event.affectsConfiguration(s))) return;
      await current.stop();
      await current.start();
    }),
  );
}

function deactivate() {
  const ending = session;
  session = null;
  return ending ? ending.stop() : undefined;
}

module.exports = { activate, deactivate, initializationOptions };
