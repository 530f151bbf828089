// Builds the static page: bundles web/src/main.js with its npm packages into
// one script, and lays it out in the site folder with the page, its style,
// the WebAssembly module and its loader. The examples and the editor
// grammar are bundled into the script, so that the page works offline once
// loaded.
//
// node build.mjs --site DIR --module DIR --examples DIR --grammar FILE
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import * as esbuild from 'esbuild';

const here = path.dirname(fileURLToPath(import.meta.url));

function option(name) {
  const i = process.argv.indexOf(`--${name}`);
  if (i < 0 || i + 1 >= process.argv.length) {
    console.error(`build.mjs: missing --${name}`);
    process.exit(2);
  }
  return path.resolve(process.argv[i + 1]);
}
const site = option('site');
const moduleDir = option('module');
const exampleDir = option('examples');
const grammar = option('grammar');

fs.mkdirSync(site, { recursive: true });
const generated = path.join(site, '..', 'web-generated');
fs.mkdirSync(generated, { recursive: true });

// The examples, in name order, hello.asm first: the page opens with it.
const names = fs.readdirSync(exampleDir).filter((n) => n.endsWith('.asm')).sort();
names.sort((a, b) => (a === 'hello.asm' ? -1 : b === 'hello.asm' ? 1 : 0));
const examples = names.map((name) => ({ name, text: fs.readFileSync(path.join(exampleDir, name), 'utf8') }));
const examplesFile = path.join(generated, 'examples.json');
fs.writeFileSync(examplesFile, JSON.stringify(examples));

await esbuild.build({
  entryPoints: [path.join(here, 'src', 'main.js')],
  bundle: true,
  minify: true,
  format: 'esm',
  target: 'es2020',
  outfile: path.join(site, 'app.js'),
  alias: { 'velk-examples': examplesFile, 'velk-grammar': grammar },
  loader: { '.json': 'json' },
  logLevel: 'warning',
  legalComments: 'linked',
});

for (const name of ['velk_wasm.js', 'velk_wasm.wasm']) fs.copyFileSync(path.join(moduleDir, name), path.join(site, name));
for (const name of fs.readdirSync(path.join(here, 'static')))
  fs.copyFileSync(path.join(here, 'static', name), path.join(site, name));
