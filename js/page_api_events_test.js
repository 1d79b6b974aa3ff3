'use strict';

// Events of the page API: subscriptions that unsubscribe, events kept until the first
// listener, async iteration, and each native event channel reaching its namespace.

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadApiPage, settle } = require('./page_api_support.js');

const fire = (name, notification, data) => {
  const args = notification ? `${JSON.stringify(notification)},${JSON.stringify(data)}` : JSON.stringify(data);
  return `tanwick.plugins.notification.local.core.fireEvent('${name}', ${args})`;
};

test('notification events before the first listener are kept and given to it in order, once', async () => {
  const helper = await loadApiPage();
  // One fired before the library took the events over, as tanwick.js's placeholder holds it.
  await helper.evalJs(fire('add', { id: 1, title: 'Tea' }, { event: 'add', foreground: true, queued: 1, notification: 1 }));
  helper.api.notifications.hasPermission();
  await helper.evalJs(fire('clear', { id: 2 }, { event: 'clear', foreground: false, queued: 0, notification: 2 }));
  await helper.evalJs(fire('reply', { id: 2 }, { event: 'reply', foreground: false, queued: 0, notification: 2, text: 'Earl Grey' }));
  await helper.evalJs(fire('clearall', null, { event: 'clearall', foreground: true, queued: 0 }));

  const all = [];
  const unsubscribe = helper.api.notifications.on('*', (event) => all.push(helper.page.plain(event)));
  assert.deepEqual(all, [], 'not within on()');
  await settle();
  assert.deepEqual(all, [
    { event: 'add', foreground: true, queued: 1, notification: { id: 1, title: 'Tea' }, type: 'add' },
    { event: 'clear', foreground: false, queued: 0, notification: { id: 2 }, type: 'clear' },
    { event: 'reply', foreground: false, queued: 0, notification: { id: 2 }, text: 'Earl Grey', type: 'reply' },
    { event: 'clearall', foreground: true, queued: 0, notification: null, type: 'clearall' },
  ]);

  const replies = [];
  helper.api.notifications.on('reply', (event) => replies.push(event.text));
  await settle();
  assert.deepEqual(replies, [], 'kept events go to the first listener only');
  await helper.evalJs(fire('reply', { id: 3 }, { event: 'reply', text: 'Assam' }));
  assert.deepEqual(replies, ['Assam']);
  assert.equal(all.length, 5, 'a "*" listener hears every event');

  unsubscribe();
  await helper.evalJs(fire('click', { id: 3 }, { event: 'click' }));
  assert.equal(all.length, 5, 'unsubscribed');
});

test('subscribing says ready to the native side, and the launch details arrive as an event and a value', async () => {
  const helper = await loadApiPage();
  assert.equal(helper.api.notifications.launchDetails, null);
  const launches = [];
  helper.api.notifications.on('click', () => {});
  const commands = (await helper.commands()).map((command) => command[2]);
  assert.deepEqual(commands, ['launch', 'ready']);

  await helper.evalJs("tanwick.plugins.notification.local.launchDetails = {id:7, action:'click'}");
  helper.api.notifications.on('launch', (event) => launches.push(helper.page.plain(event)));
  await settle();
  assert.deepEqual(launches, [{ type: 'launch', id: 7, action: 'click' }]);
  assert.deepEqual(helper.page.plain(helper.api.notifications.launchDetails), { id: 7, action: 'click' });
});

test('events can be iterated with for await, and breaking out unsubscribes', async () => {
  const helper = await loadApiPage();
  const seen = [];
  const loop = (async () => {
    for await (const event of helper.api.notifications.events('trigger')) {
      seen.push(event.notification.id);
      if (seen.length === 2) break;
    }
  })();
  await helper.evalJs(fire('trigger', { id: 1 }, { event: 'trigger' }));
  await helper.evalJs(fire('trigger', { id: 2 }, { event: 'trigger' }));
  await loop;
  assert.deepEqual(seen, [1, 2]);

  await helper.evalJs(fire('trigger', { id: 3 }, { event: 'trigger' }));
  const next = await helper.api.notifications.once('trigger');
  assert.equal(next.notification.id, 3, 'after the loop ended, the event was kept for the next listener');
});

test('one media channel for every sound; statuses reach their sound, kept until it listens', async () => {
  const helper = await loadApiPage();
  const chime = helper.api.media.sound('sounds/chime.wav');
  const memo = helper.api.media.recorder('memo.m4a');
  const channels = (await helper.commands()).filter((command) => command[2] === 'messageChannel');
  assert.equal(channels.length, 1);

  const status = (id, msgType, value) => helper.answer('Media', 'messageChannel', 1, { action: 'status', status: { id, msgType, value } }, true);
  await status(chime.id, 2, 2.5);
  await status(chime.id, 1, 2);
  await status(memo.id, 1, 3);
  assert.equal(chime.state, 'running');
  assert.equal(chime.duration, 2.5);
  assert.equal(memo.state, 'paused');

  const durations = [];
  const states = [];
  chime.on('duration', (value) => durations.push(value));
  chime.on('state', (value) => states.push(value));
  await settle();
  assert.deepEqual([durations, states], [[2.5], ['running']]);

  // Before the channel, the native side calls the media module instead.
  await helper.evalJs(`tanwick.require('tanwick-plugin-media.Media').onStatus("${chime.id}",1,4);`);
  assert.deepEqual(states, ['running', 'stopped']);
  await chime.ended();
  const errors = [];
  memo.on('error', (error) => errors.push([error.name, error.code]));
  await helper.evalJs(`tanwick.require('tanwick-plugin-media.Media').onStatus("${memo.id}",9,{"code":4,"message":""});`);
  assert.deepEqual(errors, [['MEDIA_ERR_NONE_SUPPORTED', 4]]);
});

test('the status bar says it is visible and tapped through the callback its first subscription registers', async () => {
  const helper = await loadApiPage();
  const events = [];
  helper.api.statusBar.on('visibilitychange', (event) => events.push(['visibility', event.visible]));
  helper.api.statusBar.on('tap', () => events.push(['tap']));
  assert.equal(helper.api.statusBar.isVisible, null);
  await helper.answer('StatusBar', '_ready', 1, true, true);
  await helper.answer('StatusBar', '_ready', 1, { type: 'tap' }, true);
  await helper.answer('StatusBar', '_ready', 1, false, true);
  assert.deepEqual(events, [['visibility', true], ['tap'], ['visibility', false]]);
  assert.equal(helper.api.statusBar.isVisible, false);
  assert.equal((await helper.commands()).filter((command) => command[2] === '_ready').length, 1);
});

test('keyboard, life-cycle and opened-URL events from before the first listener are kept', async () => {
  const helper = await loadApiPage();
  await helper.evalJs("tanwick.plugins.Keyboard.isVisible = true; tanwick.fireWindowEvent('native.keyboardshow', { 'keyboardHeight': 291 }); ");
  await helper.evalJs("tanwick.fireDocumentEvent('resume');");
  await helper.evalJs("document.addEventListener('deviceready',function(){if (typeof handleOpenURL === 'function') { handleOpenURL(\"demo://early\");}});");
  helper.page.document.finishParsing();
  helper.page.runTimers();
  await settle();

  const seen = [];
  helper.api.keyboard.on('show', (event) => seen.push(['keyboard', event.height]));
  helper.api.lifecycle.on('resume', (event) => seen.push(['lifecycle', event.type]));
  const stop = helper.api.onOpenURL((url) => seen.push(['url', url]));
  await settle();
  assert.deepEqual(seen, [['keyboard', 291], ['lifecycle', 'resume'], ['url', 'demo://early']]);
  assert.equal(helper.api.keyboard.isVisible, true);
  await helper.api.lifecycle.ready();

  stop();
  await helper.evalJs("document.addEventListener('deviceready',function(){if (typeof handleOpenURL === 'function') { handleOpenURL(\"demo://late\");}});");
  helper.page.runTimers();
  await settle();
  assert.equal(seen.length, 3, 'unsubscribed');
});

test('"pause" reaches its listener inside the native statement, before the application is suspended', async () => {
  const helper = await loadApiPage();
  const order = [];
  helper.api.lifecycle.on('pause', () => order.push('listener'));
  await settle();
  helper.page.evalJs("tanwick.fireDocumentEvent('pause', null, true);");
  order.push('statement returned');
  assert.deepEqual(order, ['listener', 'statement returned']);
});

test('a listener that throws is reported and the others still hear the event', async () => {
  const helper = await loadApiPage();
  const heard = [];
  helper.api.notifications.on('click', () => { throw new Error('listener bug'); });
  helper.api.notifications.on('click', () => heard.push('second'));
  await helper.evalJs(fire('click', { id: 1 }, { event: 'click' }));
  assert.deepEqual(heard, ['second']);
  assert.equal(helper.page.reportedErrors.length, 1);
  assert.equal(helper.page.reportedErrors[0].message, 'listener bug');
});

test('a handleOpenURL the page defined before tanwick.js still gets the URLs, beside onOpenURL', async () => {
  const helper = await loadApiPage({ beforeBridge: 'var earlier = []; function handleOpenURL(url) { earlier.push(url); }' });
  const seen = [];
  helper.api.onOpenURL((url) => seen.push(url));
  await helper.evalJs("document.addEventListener('deviceready',function(){if (typeof handleOpenURL === 'function') { handleOpenURL(\"demo://x\");}});");
  helper.page.document.finishParsing();
  helper.page.runTimers();
  await settle();
  assert.deepEqual(seen, ['demo://x']);
  assert.deepEqual(helper.page.plain(helper.page.evaluate('earlier')), ['demo://x']);
});

// How a promise stands once the page's turns have run: 'pending', or what it settled with.
async function standing(promise) {
  let outcome = 'pending';
  promise.then(() => { outcome = 'resolved'; }, (error) => { outcome = `rejected ${error.name}`; });
  await settle();
  return outcome;
}

// Each case: what the page does to a sound or recorder (`status(msgType, value)` answers on
// the media channel), the promise it asks about, how that promise stands, and the media
// actions the page posted after the channel.
const MEDIA_WAITS = [
  ['pause and stop of a sound never played are done at once', async (sound) => ({ asked: Promise.all([sound.pause(), sound.stop()]) }),
   'resolved', []],
  ['stop of a sound that was stopped is done at once', async (sound, status) => {
    const playing = sound.play();
    await status(1, 2);
    await playing;
    const stopped = sound.stop();
    await status(1, 4);
    await stopped;
    return { asked: sound.stop() };
  }, 'resolved', ['startPlayingAudio', 'stopPlayingAudio']],
  ['a stop while a start is on its way waits for the native side', async (sound) => { sound.play(); return { asked: sound.stop() }; },
   'pending', ['startPlayingAudio', 'stopPlayingAudio']],
  ['a second start after a stop is awaited by ended()', async (sound, status) => {
    const playing = sound.play();
    await status(1, 2);
    await playing;
    sound.stop();
    await status(1, 4);
    sound.play();
    return { asked: sound.ended() };
  }, 'pending', ['startPlayingAudio', 'stopPlayingAudio', 'startPlayingAudio']],
  ['a stop after an error of a playing sound (a seek it refused) goes to the native side', async (sound, status) => {
    const playing = sound.play();
    await status(1, 2);
    await playing;
    await status(9, { code: 1, message: 'seek not possible' });
    return { asked: sound.stop() };
  }, 'pending', ['startPlayingAudio', 'stopPlayingAudio']],
  ['release rejects a start that waits, with the media code by name', async (sound) => {
    const playing = sound.play();
    playing.catch(() => {});
    await settle();
    sound.release();
    return { asked: playing };
  }, 'rejected MEDIA_ERR_ABORTED', ['startPlayingAudio', 'release']],
  ['release ends what waits for the end', async (sound, status) => {
    const playing = sound.play();
    await status(1, 2);
    await playing;
    const ended = sound.ended();
    sound.release();
    return { asked: ended };
  }, 'resolved', ['startPlayingAudio', 'release']],
  ['a released sound played again hears its statuses', async (sound, status) => {
    await sound.release();
    const playing = sound.play();
    await status(1, 2);
    return { asked: playing };
  }, 'resolved', ['release', 'startPlayingAudio']],
  ['stop and pause of a recording never started are done at once', async (memo) => ({ asked: Promise.all([memo.stop(), memo.pause()]) }),
   'resolved', [], 'recorder'],
  ['resume of a recording never started is refused', async (memo) => ({ asked: memo.resume() }), 'rejected MEDIA_ERR_NOT_READY', [], 'recorder'],
  ['stop of a recording whose start failed is done at once', async (memo, status) => {
    const starting = memo.start();
    starting.catch(() => {});
    await status(9, { code: 1, message: 'Failed to start recording using AVAudioRecorder' });
    return { asked: memo.stop() };
  }, 'resolved', ['startRecordingAudio'], 'recorder'],
  ['stop of a finished recording is done at once', async (memo, status) => {
    const starting = memo.start();
    await status(1, 2);
    await starting;
    const stopping = memo.stop();
    await status(1, 4);
    await stopping;
    return { asked: memo.stop() };
  }, 'resolved', ['startRecordingAudio', 'stopRecordingAudio'], 'recorder'],
];

test('a media call settles once the native side will say nothing more of it, and waits while it will', async () => {
  for (const [name, run, expected, actions, kind = 'sound'] of MEDIA_WAITS) {
    const helper = await loadApiPage();
    const media = kind === 'sound' ? helper.api.media.sound('a.wav') : helper.api.media.recorder('memo.wav');
    const status = (msgType, value) =>
      helper.answer('Media', 'messageChannel', 1, { action: 'status', status: { id: media.id, msgType, value } }, true);
    const { asked } = await run(media, status);
    assert.equal(await standing(asked), expected, name);
    const posted = (await helper.commands()).map((command) => command[2]).filter((action) => action !== 'messageChannel');
    assert.deepEqual(posted, actions, name);
  }
});
