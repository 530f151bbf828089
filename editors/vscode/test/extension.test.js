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
const { findServer } = require('../find-server');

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

// A stand-in for the vscode module with one setting store and one
// configuration-change listener.
function fakeVscode(settings) {
  const listeners = [];
  return {
    settings,
    warnings: [],
    fire: (section) => Promise.all(listeners.map((l) => l({ affectsConfiguration: (s) => section.startsWith(s) }))),
    workspace: {
      getConfiguration: (section) => ({
        get: (key, fallback) => (`${section}.${key}` in settings ? settings[`${section}.${key}`] : fallback),
      }),
      onDidChangeConfiguration: (listener) => {
        listeners.push(listener);
        return { dispose() {} };
      },
    },
    window: { showWarningMessage(text) { this.owner.warnings.push(text); } },
  };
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
  vscode.window.owner = vscode;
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

test('no server found: the extension activates without a client', async () => {
  const clients = [];
  const vscode = fakeVscode({ 'velk.lsp.path': path.join(scratch, 'missing-lsp') });
  const extension = loadExtension(vscode, clients);
  const context = { subscriptions: [] };
  await extension.activate(context);
  assert.equal(clients.length, 0);
  assert.deepEqual(vscode.warnings, []);
  await extension.deactivate();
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
  await extension.deactivate();
  assert.equal(clients[1].stopped, 1);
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
