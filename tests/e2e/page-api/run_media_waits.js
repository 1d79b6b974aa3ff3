'use strict';

// Runs the page-api-media bundle in the program and checks that every media call of the
// page API settled as the page expects. Usage:
//   run_media_waits.js <tanwick> <bundle source> <common bundle files> <tanwick.js>

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const EXPECTED = [
  'E2E never played: stop and pause resolved, state none',
  'E2E resume before start: MEDIA_ERR_NOT_READY',
  'E2E recording stopped twice, state stopped',
  'E2E released while starting: MEDIA_ERR_ABORTED',
  'E2E played again after release: ended, state stopped',
  'E2E DONE',
];

// A WAV file of `seconds` of silence: 16-bit mono PCM at 8 kHz.
function silentWav(seconds) {
  const samples = Math.round(8000 * seconds);
  const header = Buffer.alloc(44);
  header.write('RIFF', 0);
  header.writeUInt32LE(36 + samples * 2, 4);
  header.write('WAVEfmt ', 8);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(1, 22);
  header.writeUInt32LE(8000, 24);
  header.writeUInt32LE(16000, 28);
  header.writeUInt16LE(2, 32);
  header.writeUInt16LE(16, 34);
  header.write('data', 36);
  header.writeUInt32LE(samples * 2, 40);
  return Buffer.concat([header, Buffer.alloc(samples * 2)]);
}

async function main() {
  const [program, source, common, bridge] = process.argv.slice(2);
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'page-api-media-'));
  const bundle = path.join(data, 'bundle');
  fs.cpSync(common, bundle, { recursive: true });
  fs.cpSync(source, bundle, { recursive: true });
  fs.copyFileSync(bridge, path.join(bundle, 'www', 'tanwick.js'));
  fs.mkdirSync(path.join(bundle, 'www', 'sounds'));
  fs.writeFileSync(path.join(bundle, 'www', 'sounds', 'short.wav'), silentWav(0.5));
  const answers = path.join(data, 'answers.txt');
  fs.writeFileSync(answers, JSON.stringify({ button: 'Allow' }) + '\n');
  const env = {
    ...process.env,
    TANWICK_DIALOG_ANSWERS: answers,
    TANWICK_AUDIO_SINK: 'fakesink sync=true',
    TANWICK_AUDIO_SOURCE: 'audiotestsrc is-live=true wave=sine volume=0.5',
  };
  const child = spawn(program, ['run', bundle, '--data-dir', path.join(data, 'container'), '--exit-when-title', 'e2e done',
                                '--exit-after-seconds', '30'], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let transcript = '';
  child.stdout.on('data', (chunk) => { transcript += chunk; });
  child.stderr.on('data', (chunk) => { transcript += chunk; });
  const code = await new Promise((resolve) => child.on('exit', resolve));

  const lines = transcript.split('\n').map((line) => line.slice(line.indexOf('E2E '))).filter((line) => line.startsWith('E2E '));
  process.stdout.write(lines.join('\n') + '\n');
  try {
    assert.equal(code, 0, 'the program ended normally');
    assert.deepEqual(lines, EXPECTED);
  } catch (error) {
    process.stderr.write(transcript);
    throw error;
  } finally {
    fs.rmSync(data, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
