// Builds the page into www/, the folder the program shows: the files of public/ as they
// are, the page half of the bridge (tanwick.js, from the tanwick package) and src/main.ts
// bundled with what it imports into app.js. With --watch it builds again on every change
// of src/ or public/, and `tanwick dev .` reloads the page each time www/ changes.
import * as esbuild from 'esbuild';
import { cpSync, mkdirSync, watch } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const watching = process.argv.includes('--watch');

function copyPageFiles() {
  mkdirSync('www', { recursive: true });
  cpSync('public', 'www', { recursive: true });
  cpSync(require.resolve('tanwick/tanwick.js'), 'www/tanwick.js');
}

const options = {
  entryPoints: ['src/main.ts'],
  outfile: 'www/app.js',
  bundle: true,
  format: 'iife',
  target: 'es2020',
  sourcemap: true,
  logLevel: 'info',
};

copyPageFiles();
if (watching) {
  const context = await esbuild.context(options);
  await context.watch();
  watch('public', { recursive: true }, copyPageFiles);
  console.log('Watching src/ and public/; Ctrl+C stops.');
} else {
  await esbuild.build(options);
}
