'use strict';
// The extension's start-up: the language server is looked up as the
// setting velk.lsp.path says, nothing starts when it is missing, and a
// changed setting restarts the client. VS Code and the language client are
// stand-ins that record what the extension asks of them.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const Module = require('module');
const { findServer, expandPath } = require('../find-server');

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'velk-ext-'));
const server = path.join(scratch, 'velk-lsp');
fs.writeFileSync(server, '#!/bin/sh\nexit 0\n', { mode: 0o755 });
const notExecutable = path.join(scratch, 'plain');
fs.writeFileSync(notExecutable, 'text', { mode: 0o644 });
fs.mkdirSync(path.join(scratch, 'dir'));

test('the server is found on PATH or by its path, and only when it can run', { skip: process.platform === 'win32' }, () => {
  const env = { PATH: ['/nonexistent', scratch].join(path.delimiter) };
  assert.equal(findServer('velk-lsp', env), server);
  assert.equal(findServer('velk-lsp', { PATH: '/nonexistent' }), null);
  assert.equal(findServer('plain', env), null);
  assert.equal(findServer('dir', env), null);
  assert.equal(findServer(server, { PATH: '' }), server);
  assert.equal(findServer(path.relative(process.cwd(), server), { PATH: '' }), server);
  assert.equal(findServer(notExecutable, env), null);
  assert.equal(findServer('', env), null);
  assert.equal(findServer(undefined, env), null);
});

test('a relative path starts at the workspace folder, and ~ is the home directory', { skip: process.platform === 'win32' }, () => {
  const nested = path.join(scratch, 'dir', 'bin');
  fs.mkdirSync(nested, { recursive: true });
  const inner = path.join(nested, 'velk-lsp');
  fs.writeFileSync(inner, '#!/bin/sh\nexit 0\n', { mode: 0o755 });
  const env = { PATH: '/nonexistent' };
  const cases = [
    ['bin/velk-lsp', { workspace: path.join(scratch, 'dir') }, inner],
    ['./bin/velk-lsp', { workspace: path.join(scratch, 'dir') }, inner],
    ['../velk-lsp', { workspace: path.join(scratch, 'dir') }, server],
    ['bin/velk-lsp', { workspace: scratch }, null],
    ['~/bin/velk-lsp', { home: path.join(scratch, 'dir'), workspace: scratch }, inner],
    ['~/velk-lsp', { home: scratch }, server],
    ['${userHome}/bin/velk-lsp', { home: path.join(scratch, 'dir') }, inner],
    ['${workspaceFolder}/bin/velk-lsp', { workspace: path.join(scratch, 'dir') }, inner],
    ['  ~/velk-lsp ', { home: scratch }, server],
    ['~', { home: scratch }, null],
    ['~velk-lsp', { home: scratch, workspace: scratch }, null],
  ];
  for (const [setting, places, want] of cases) {
    assert.equal(findServer(setting, env, places), want, `${setting} with ${JSON.stringify(places)}`);
  }
  assert.equal(expandPath('~/x', { home: '/h' }), '/h/x');
  assert.equal(expandPath('a/~/x', { home: '/h' }), 'a/~/x');
});

// A stand-in for the vscode module with one setting store, one
// configuration-change listener, file watchers and the workspace folder.
function fakeVscode(settings, folder) {
  const listeners = [];
  const vscode = {
    settings,
    warnings: [],
    watchers: [],
    commands: { executed: [], executeCommand: (...args) => vscode.commands.executed.push(args) },
    fire: (section) => Promise.all(listeners.map((l) => l({ affectsConfiguration: (s) => section.startsWith(s) }))),
    workspace: {
      workspaceFolders: folder ? [{ uri: { fsPath: folder } }] : undefined,
      getConfiguration: (section) => ({
        get: (key, fallback) => (`${section}.${key}` in settings ? settings[`${section}.${key}`] : fallback),
      }),
      onDidChangeConfiguration: (listener) => {
        listeners.push(listener);
        return { dispose() {} };
      },
      createFileSystemWatcher: (glob) => {
        const watcher = { glob, disposed: false, dispose() { this.disposed = true; } };
        vscode.watchers.push(watcher);
        return watcher;
      },
    },
    window: {
      showWarningMessage(text, ...items) {
        vscode.warnings.push(text);
        return Promise.resolve(vscode.answer && items.includes(vscode.answer) ? vscode.answer : undefined);
      },
    },
  };
  return vscode;
}

function loadExtension(vscode, clients) {
  class LanguageClient {
    constructor(id, name, serverOptions, clientOptions) {
      Object.assign(this, { id, name, serverOptions, clientOptions, started: 0, stopped: 0 });
      clients.push(this);
    }
    async start() {
      this.started++;
      if (vscode.failStart) throw new Error('server exited');
    }
    async stop() {
      this.stopped++;
    }
  }
  const resolve = Module._resolveFilename;
  Module._resolveFilename = function (request, ...rest) {
    return request === 'vscode' ? 'vscode' : resolve.call(this, request, ...rest);
  };
  const clientPath = require.resolve('vscode-languageclient/node');
  const extensionPath = require.resolve('../extension');
  require.cache.vscode = { id: 'vscode', filename: 'vscode', loaded: true, exports: vscode };
  require.cache[clientPath] = { id: clientPath, filename: clientPath, loaded: true, exports: { LanguageClient } };
  delete require.cache[extensionPath];
  try {
    return require('../extension');
  } finally {
    Module._resolveFilename = resolve;
  }
}

test('no server found: no client, and one warning naming the setting', async () => {
  const clients = [];
  const missing = path.join(scratch, 'missing-lsp');
  const vscode = fakeVscode({ 'velk.lsp.path': missing });
  vscode.answer = 'Open Settings';
  const extension = loadExtension(vscode, clients);
  const context = { subscriptions: [] };
  await extension.activate(context);
  assert.equal(clients.length, 0);
  assert.equal(vscode.warnings.length, 1);
  assert.match(vscode.warnings[0], /velk\.lsp\.path/);
  assert.ok(vscode.warnings[0].includes(missing), vscode.warnings[0]);
  await new Promise((resolve) => setImmediate(resolve));
  assert.deepEqual(vscode.commands.executed, [['workbench.action.openSettings', 'velk.lsp.path']]);
  // Restarts for other settings say nothing new; another missing program is named once.
  await vscode.fire('velk.arguments');
  await vscode.fire('velk.lsp.args');
  assert.equal(vscode.warnings.length, 1);
  vscode.settings['velk.lsp.path'] = 'no-such-velk-lsp';
  await vscode.fire('velk.lsp.path');
  await vscode.fire('velk.lsp.path');
  assert.equal(vscode.warnings.length, 2);
  assert.match(vscode.warnings[1], /"no-such-velk-lsp".*velk\.lsp\.path/);
  assert.equal(clients.length, 0);
  await extension.deactivate();
});

test('the assembler options and the inlay hints go to the server only when set', async () => {
  const cases = [
    [{}, undefined],
    [{ 'velk.arguments': [] }, undefined],
    [{ 'velk.arguments': ['-x4', '-i'] }, { arguments: ['-x4', '-i'] }],
    [{ 'velk.inlayHints': 'off' }, undefined],
    [{ 'velk.inlayHints': 'cycles' }, { inlayHints: 'cycles' }],
    [{ 'velk.arguments': ['-x'], 'velk.inlayHints': 'bytes' }, { arguments: ['-x'], inlayHints: 'bytes' }],
  ];
  for (const [setting, sent] of cases) {
    const clients = [];
    const settings = { 'velk.lsp.path': server, ...setting };
    const extension = loadExtension(fakeVscode(settings), clients);
    await extension.activate({ subscriptions: [] });
    assert.equal(clients.length, 1);
    assert.deepEqual(clients[0].clientOptions.initializationOptions, sent, JSON.stringify(setting));
    if (!sent) assert.ok(!('initializationOptions' in clients[0].clientOptions), JSON.stringify(setting));
    await extension.deactivate();
  }
});

test('a relative velk.lsp.path is found in the workspace folder, and the server starts there', { skip: process.platform === 'win32' }, async () => {
  const clients = [];
  const vscode = fakeVscode({ 'velk.lsp.path': './velk-lsp' }, scratch);
  const extension = loadExtension(vscode, clients);
  await extension.activate({ subscriptions: [] });
  assert.deepEqual(vscode.warnings, []);
  assert.equal(clients.length, 1);
  assert.deepEqual(clients[0].serverOptions.run, { command: server, args: [], options: { cwd: scratch } });
  // The server hears of sources and velk.args changed on disk; the watcher ends with the client.
  const [watcher] = vscode.watchers;
  assert.equal(clients[0].clientOptions.synchronize.fileEvents, watcher);
  for (const name of ['a.inc', 'b.asm', 'c.z80', 'velk.args']) assert.ok(watcher.glob.includes(name.replace(/^[a-z]\./, '*.')), name);
  await extension.deactivate();
  assert.ok(watcher.disposed);
});

test('a server found: one client for velk-asm files, restarted when the setting changes', async () => {
  const clients = [];
  const vscode = fakeVscode({ 'velk.lsp.path': server, 'velk.lsp.args': ['--stdio'], 'velk.arguments': ['-x4'] });
  const extension = loadExtension(vscode, clients);
  await extension.activate({ subscriptions: [] });
  assert.equal(clients.length, 1);
  const [client] = clients;
  assert.deepEqual(client.serverOptions.run, { command: server, args: ['--stdio'] });
  assert.deepEqual(client.clientOptions.documentSelector, [{ scheme: 'file', language: 'velk-asm' }]);
  assert.deepEqual(client.clientOptions.initializationOptions, { arguments: ['-x4'] });
  assert.equal(client.started, 1);

  await vscode.fire('editor.fontSize');
  assert.equal(clients.length, 1, 'another setting restarts nothing');
  vscode.settings['velk.lsp.path'] = path.join(scratch, 'missing-lsp');
  await vscode.fire('velk.lsp.path');
  assert.equal(client.stopped, 1);
  assert.equal(clients.length, 1, 'no server now, so no new client');
  vscode.settings['velk.lsp.path'] = server;
  await vscode.fire('velk.lsp.path');
  assert.equal(clients.length, 2);
  await vscode.fire('velk.arguments');
  assert.equal(clients.length, 3, 'other assembler options restart the server');
  await vscode.fire('velk.inlayHints');
  assert.equal(clients.length, 4, 'other inlay hints restart the server');
  await extension.deactivate();
  assert.equal(clients[1].stopped, 1);
  assert.equal(clients[3].stopped, 1, 'deactivation stops the running client');
});

test('a server that fails to start gives a warning and no client', async () => {
  const clients = [];
  const vscode = fakeVscode({ 'velk.lsp.path': server });
  vscode.failStart = true;
  const extension = loadExtension(vscode, clients);
  await extension.activate({ subscriptions: [] });
  assert.equal(vscode.warnings.length, 1);
  assert.match(vscode.warnings[0], /did not start: server exited/);
  await extension.deactivate();
  assert.equal(clients[0].stopped, 0);
});

test.after(() => fs.rmSync(scratch, { recursive: true, force: true }));
