'use strict';
// Finds the language server's program. A bare name is looked up on PATH
// (with PATHEXT on Windows); a name with a directory in it is a path: "~"
// or "${userHome}" at its start is the home directory, "${workspaceFolder}"
// the workspace folder, and a relative path is taken from the workspace
// folder (from the current directory when no folder is open).
// Returns the path of an executable file, or null.

const fs = require('fs');
const os = require('os');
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

// The setting's text with the home directory and the workspace folder put
// in; still relative when it was relative.
function expandPath(command, { home = os.homedir(), workspace } = {}) {
  let text = command.trim();
  if (workspace) text = text.split('${workspaceFolder}').join(workspace);
  text = text.split('${userHome}').join(home);
  if (text === '~') return home;
  if (text.startsWith('~/') || (path.sep === '\\' && text.startsWith('~\\'))) return path.join(home, text.slice(2));
  return text;
}

function hasDirectory(text) {
  return text.includes('/') || text.includes(path.sep);
}

// `places` gives `workspace` (the folder a relative path starts from) and
// `home`; `env` gives PATH and PATHEXT.
function findServer(command, env = process.env, places = {}) {
  if (typeof command !== 'string' || command.trim() === '') return null;
  const extensions =
    process.platform === 'win32' ? ['', ...(env.PATHEXT || '.EXE;.CMD;.BAT').split(';').filter(Boolean)] : [''];
  const candidates = (base) => extensions.map((ext) => base + ext);
  const text = expandPath(command, places);
  if (hasDirectory(text)) {
    const file = path.resolve(places.workspace || process.cwd(), text);
    return candidates(file).find(isExecutable) || null;
  }
  for (const dir of (env.PATH || '').split(path.delimiter)) {
    if (!dir) continue;
    const found = candidates(path.join(dir, text)).find(isExecutable);
    if (found) return found;
  }
  return null;
}

module.exports = { findServer, expandPath };
