'use strict';

// Runs the notes example in the program and checks its report: one "NOTES <namespace> ok"
// line per namespace, none FAILED, and the end. Usage: run_notes_ts.js <tanwick> <bundle>.

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const NAMESPACES = ['lifecycle', 'services', 'files', 'storage', 'notifications', 'badge', 'media', 'dialogs', 'capture',
                    'device', 'appVersion', 'statusBar', 'keyboard', 'launchScreen', 'transitions', 'onOpenURL'];

// In the order the tour asks: the microphone, the alert, confirm, prompt, date picker, the camera.
const ANSWERS = [
  { button: 'Allow' },
  { button: 0 },
  { button: 'OK' },
  { button: 'OK', text: 'Groceries' },
  { button: 'Done', date: '2027-03-01T09:30:00Z' },
  { button: 'Allow' },
];

async function main() {
  const [program, bundle] = process.argv.slice(2);
  assert.ok(fs.existsSync(path.join(bundle, 'www', 'app.js')),
            `${bundle}/www/app.js is not built: run scripts/install-deps.sh (npm ci in examples/notes-ts) and build again`);
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'notes-ts-'));
  const answers = path.join(data, 'answers.txt');
  fs.writeFileSync(answers, ANSWERS.map((answer) => JSON.stringify(answer)).join('\n') + '\n');
  const env = {
    ...process.env,
    TZ: 'UTC',
    TANWICK_DIALOG_ANSWERS: answers,
    TANWICK_AUDIO_SINK: 'fakesink sync=true',
    TANWICK_AUDIO_SOURCE: 'audiotestsrc is-live=true wave=sine volume=0.5',
    TANWICK_CAMERA_SOURCE: 'videotestsrc is-live=true ! capsfilter caps=video/x-raw,width=640,height=480,framerate=30/1',
    TANWICK_CAPTURE_AUTOPRESS: 'shutter:500',
    XDG_PICTURES_DIR: path.join(data, 'Pictures'),
  };
  const child = spawn(program, ['run', bundle, '--data-dir', path.join(data, 'container'), '--exit-when-title', 'notes done',
                                '--exit-after-seconds', '90'], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let transcript = '';
  child.stdout.on('data', (chunk) => { transcript += chunk; });
  child.stderr.on('data', (chunk) => { transcript += chunk; });
  const code = await new Promise((resolve) => child.on('exit', resolve));

  const lines = transcript.split('\n').filter((line) => line.startsWith('NOTES '));
  process.stdout.write(lines.join('\n') + '\n');
  try {
    assert.equal(code, 0, 'the program ended normally');
    assert.deepEqual(lines.filter((line) => / FAILED /.test(line)), [], 'no namespace failed');
    for (const namespace of NAMESPACES) {
      assert.ok(lines.some((line) => line.startsWith(`NOTES ${namespace} ok `)), `a report of ${namespace}`);
    }
    assert.ok(lines.includes(`NOTES DONE ${NAMESPACES.length}/${NAMESPACES.length}`), 'the end of the tour');
    assert.ok(lines.includes('NOTES dialogs ok confirmed true, named Groceries, picked 2027-03-01T09:30:00.000Z'),
              'the dialogs gave JavaScript values');
    assert.deepEqual(transcript.split('\n').filter((line) => line.startsWith('ERROR')), [], 'no ERROR lines');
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
