'use strict';

// What the page API itself costs per call, without a web view: the page of the bridge's
// tests (js/fake_page.js), whose native side answers each call at once, runs the same
// actions through raw tanwick.exec.promise and through the API, taking turns call by call, and prints
// the time per call of each, the difference, and that difference as a share of one real
// bridge round trip (360 us on these machines; service_bench measures it in a web view).
//
//   node bench/page_api_bench.js

const path = require('node:path');
const { loadApiPage } = require(path.join(__dirname, '..', 'js', 'page_api_support.js'));

const ROUND_TRIP_US = 360;
const CALLS = 2000;
const ROUNDS = 7;

const KINDS = [
  { name: 'storage.getString', raw: (t) => t.exec.promise('NativeStorage', 'getString', ['k']), api: (t) => t.storage.getString('k'), answer: '"v"' },
  { name: 'files.readText', raw: (t) => t.exec.promise('File', 'readAsText', ['twkfile://localhost/documents/a.txt', 'UTF-8', 0, -1]),
    api: (t) => t.files.readText('a.txt'), answer: '"text"' },
];

// One call, answered as soon as it is posted; its time in ns.
async function once(page, make, answer) {
  const start = process.hrtime.bigint();
  const pending = make();
  await page.endTurn();
  const command = page.posted[page.posted.length - 1];
  page.nativeCallback(command[0], 1, answer, false);
  await pending;
  return Number(process.hrtime.bigint() - start);
}

// Raw and API take turns call by call, so that both meet the same load; us per call.
async function round(page, api, kind) {
  let raw = 0;
  let typed = 0;
  for (let i = 0; i < CALLS; i++) {
    raw += await once(page, () => kind.raw(api), kind.answer);
    typed += await once(page, () => kind.api(api), kind.answer);
  }
  page.posted.length = 0;
  page.messages.length = 0;
  return [raw / CALLS / 1000, typed / CALLS / 1000];
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

(async () => {
  const { page, api } = await loadApiPage();
  console.log(`The page API's own cost per call (fake native side; median of ${ROUNDS} rounds of ${CALLS} calls each)`);
  console.log(`    ${'action'.padEnd(20)} ${'raw us'.padStart(9)} ${'API us'.padStart(9)} ${'added us'.padStart(9)} ${'of a round trip'.padStart(16)}`);
  for (const kind of KINDS) {
    await round(page, api, kind);
    const raw = [];
    const typed = [];
    for (let r = 0; r < ROUNDS; r++) {
      const [rawUs, typedUs] = await round(page, api, kind);
      raw.push(rawUs);
      typed.push(typedUs);
    }
    const added = median(typed) - median(raw);
    console.log(`    ${kind.name.padEnd(20)} ${median(raw).toFixed(2).padStart(9)} ${median(typed).toFixed(2).padStart(9)} ` +
                `${added.toFixed(2).padStart(9)} ${(100 * added / ROUND_TRIP_US).toFixed(2).padStart(14)} %`);
  }
})();
