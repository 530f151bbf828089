'use strict';
// Finds the language server's program: a name is looked up on PATH (with
// PATHEXT on Windows), a name with a directory in it is taken as a path.
// Returns the path of an executable file, or null.

const fs = require('fs');
const path = require('path');

function isExecutable(file) {
  try {
    if (!fs.statSync(file).isFile()) return false;
    if (process.platform !== 'win32') fs.accessSync(file, fs.constants.X_OK);
    return true;
  } catch {
    return false;
  }
}

function findServer(command, env = process.env) {
  if (typeof command !== 'string' || command.trim() === '') return null;
  const extensions =
    process.platform === 'win32' ? ['', ...(env.PATHEXT || '.EXE;.CMD;.BAT').split(';').filter(Boolean)] : [''];
  const candidates = (base) => extensions.map((ext) => base + ext);
  if (command.includes('/') || command.includes(path.sep)) {
    return candidates(path.resolve(command)).find(isExecutable) || null;
  }
  for (const dir of (env.PATH || '').split(path.delimiter)) {
    if (!dir) continue;
    const found = candidates(path.join(dir, command)).find(isExecutable);
    if (found) return found;
  }
  return null;
}

module.exports = { findServer };
