'use strict';

// The page API's calls: the command each function posts, how it reads the answer and
// how errors become TanwickErrors; and a check that every action of every native action
// table is reached by these calls or listed as deliberately raw.

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadApiPage, nativeTables, SERVICE_CLASSES } = require('./page_api_support.js');
const { DELIBERATELY_RAW } = require('./deliberately_raw.js');

const ENTRY = { isFile: true, isDirectory: false, fullPath: '/notes/a.txt', name: 'a.txt', filesystemName: 'documents',
                nativeURL: 'file:///data/Documents/notes/a.txt' };
const PAGE_ENTRY = { name: 'a.txt', path: '/notes/a.txt', root: 'documents', isFile: true, isDirectory: false,
                     url: 'twkfile://localhost/documents/notes/a.txt', nativeURL: 'file:///data/Documents/notes/a.txt' };
const DOCS = 'twkfile://localhost/documents/';
const CLIP = { name: 'audio_001.wav', fullPath: '/tmp/audio_001.wav', localURL: 'twkfile://localhost/temporary/audio_001.wav',
               type: 'audio/wav', size: 44, lastModifiedDate: 1700000000000 };
const status = (ctx, msgType, value) => ({ action: 'status', status: { msgType, value, id: ctx.id } });

// Each case: run(api, ctx) starts the call; steps are the commands it posts, in order,
// each with the native side's answer (status and message) unless `post` only; then the
// value it resolves with. A step's args and message may be functions of ctx.
const CASES = [
  // files
  { name: 'files.readText', run: (t) => t.files.readText('notes/a b.txt'),
    steps: [['File', 'readAsText', [DOCS + 'notes/a%20b.txt', 'UTF-8', 0, -1], 1, 'hello']], value: 'hello' },
  { name: 'files.readText of a range under another root', run: (t) => t.files.readText('/x.txt', { root: 'cache', start: 2, end: 5 }),
    steps: [['File', 'readAsText', ['twkfile://localhost/cache/x.txt', 'UTF-8', 2, 5], 1, 'llo']], value: 'llo' },
  { name: 'files.readBytes', run: (t) => t.files.readBytes('a.bin'),
    steps: [['File', 'readAsArrayBuffer', [DOCS + 'a.bin', 0, -1], 1, { TWKType: 'ArrayBuffer', data: 'AQID' }]],
    value: new Uint8Array([1, 2, 3]) },
  { name: 'files.readDataURL of a twkfile URL', run: (t) => t.files.readDataURL('twkfile://localhost/temporary/a.txt', { end: 2 }),
    steps: [['File', 'readAsDataURL', ['twkfile://localhost/temporary/a.txt', 0, 2], 1, 'data:text/plain;base64,aGk=']],
    value: 'data:text/plain;base64,aGk=' },
  { name: 'files.write of text', run: (t) => t.files.write('a.txt', 'hi'),
    steps: [['File', 'write', [DOCS + 'a.txt', 'hi', 0], 1, 2]], value: 2 },
  { name: 'files.write of bytes at a position', run: (t) => t.files.write('a.bin', new Uint8Array([1, 2]), { position: 4 }),
    steps: [['File', 'write', [DOCS + 'a.bin', { TWKType: 'ArrayBuffer', data: 'AQI=' }, 4], 1, 2]], value: 2 },
  { name: 'files.append after what is there', run: (t) => t.files.append('log.txt', 'x'),
    steps: [['File', 'resolveLocalFileSystemURI', [DOCS + 'log.txt'], 1, ENTRY],
            ['File', 'getFileMetadata', [DOCS + 'log.txt'], 1, { fullPath: '/log.txt', name: 'log.txt', type: 'text/plain', size: 10 }],
            ['File', 'write', [DOCS + 'log.txt', 'x', 10], 1, 1]], value: 1 },
  { name: 'files.append to a file not there yet', run: (t) => t.files.append('new.txt', 'x'),
    steps: [['File', 'resolveLocalFileSystemURI', [DOCS + 'new.txt'], 6, 1], ['File', 'getFileMetadata', [DOCS + 'new.txt'], 6, 1],
            ['File', 'write', [DOCS + 'new.txt', 'x', 0], 1, 1]], value: 1 },
  { name: 'files.truncate', run: (t) => t.files.truncate('a.txt', 3),
    steps: [['File', 'truncate', [DOCS + 'a.txt', 3], 1, 3]], value: 3 },
  { name: 'files.list', run: (t) => t.files.list('notes'),
    steps: [['File', 'readEntries', [DOCS + 'notes/'], 1, [ENTRY]]], value: [PAGE_ENTRY] },
  { name: 'files.list of the root', run: (t) => t.files.list(),
    steps: [['File', 'readEntries', [DOCS], 1, []]], value: [] },
  { name: 'files.makeFolder with its parents', run: (t) => t.files.makeFolder('a/b'),
    steps: [['File', 'getDirectory', [DOCS, 'a', { create: true, exclusive: false }], 1, { ...ENTRY, isFile: false, isDirectory: true, fullPath: '/a/', name: 'a' }],
            ['File', 'getDirectory', [DOCS + 'a/', 'b', { create: true, exclusive: false }], 1,
             { ...ENTRY, isFile: false, isDirectory: true, fullPath: '/a/b/', name: 'b' }]],
    value: { ...PAGE_ENTRY, name: 'b', path: '/a/b/', isFile: false, isDirectory: true, url: DOCS + 'a/b/' } },
  { name: 'files.getEntry creating a file exclusively', run: (t) => t.files.getEntry('notes/a.txt', { create: true, exclusive: true }),
    steps: [['File', 'getFile', [DOCS + 'notes/', 'a.txt', { create: true, exclusive: true }], 1, ENTRY]], value: PAGE_ENTRY },
  { name: 'files.resolve of a URL', run: (t) => t.files.resolve('twkfile://localhost/documents/notes/a.txt'),
    steps: [['File', 'resolveLocalFileSystemURI', [DOCS + 'notes/a.txt'], 1, ENTRY]], value: PAGE_ENTRY },
  { name: 'files.stat', run: (t) => t.files.stat('notes/a.txt'),
    steps: [['File', 'resolveLocalFileSystemURI', [DOCS + 'notes/a.txt'], 1, ENTRY],
            ['File', 'getFileMetadata', [DOCS + 'notes/a.txt'], 1,
             { fullPath: '/notes/a.txt', name: 'a.txt', type: 'text/plain', size: 5, lastModifiedDate: 1700000000000 }]],
    value: { name: 'a.txt', path: '/notes/a.txt', type: 'text/plain', size: 5, modified: new Date(1700000000000), isFile: true,
             isDirectory: false, url: PAGE_ENTRY.url } },
  { name: 'files.exists of a missing file', run: (t) => t.files.exists('gone.txt'),
    steps: [['File', 'resolveLocalFileSystemURI', [DOCS + 'gone.txt'], 6, 1]], value: false },
  { name: 'files.parent', run: (t) => t.files.parent('notes/a.txt'),
    steps: [['File', 'getParent', [DOCS + 'notes/a.txt'], 1, { ...ENTRY, isFile: false, isDirectory: true, fullPath: '/notes/', name: 'notes' }]],
    value: { ...PAGE_ENTRY, name: 'notes', path: '/notes/', isFile: false, isDirectory: true, url: DOCS + 'notes/' } },
  { name: 'files.copy to a path of another name', run: (t) => t.files.copy('notes/a.txt', 'backup/a-copy.txt'),
    steps: [['File', 'copyTo', [DOCS + 'notes/a.txt', DOCS + 'backup/', 'a-copy.txt'], 1, ENTRY]], value: PAGE_ENTRY },
  { name: 'files.move to another root', run: (t) => t.files.move('a.txt', 'b.txt', { toRoot: 'cache' }),
    steps: [['File', 'moveTo', [DOCS + 'a.txt', 'twkfile://localhost/cache/', 'b.txt'], 1, ENTRY]], value: PAGE_ENTRY },
  { name: 'files.remove', run: (t) => t.files.remove('a.txt'),
    steps: [['File', 'remove', [DOCS + 'a.txt'], 1, null]], value: undefined },
  { name: 'files.remove of a folder with what it holds', run: (t) => t.files.remove('notes', { recursive: true }),
    steps: [['File', 'removeRecursively', [DOCS + 'notes'], 1, null]], value: undefined },
  { name: 'files.excludeFromBackup', run: (t) => t.files.excludeFromBackup('big.bin'),
    steps: [['File', 'setMetadata', [DOCS + 'big.bin', { 'com.apple.MobileBackup': 1 }], 1, null]], value: undefined },
  { name: 'files.diskPath', run: (t) => t.files.diskPath('a.txt'),
    steps: [['File', '_getLocalFilesystemPath', [DOCS + 'a.txt'], 1, '/data/Documents/a.txt']], value: '/data/Documents/a.txt' },
  { name: 'files.roots', run: (t) => t.files.roots(),
    steps: [['File', 'requestAllFileSystems', [], 1, [{ ...ENTRY, isFile: false, isDirectory: true, fullPath: '/', name: '' }]]],
    value: [{ ...PAGE_ENTRY, name: '', path: '/', isFile: false, isDirectory: true, url: DOCS }] },
  { name: 'files.folders', run: (t) => t.files.folders(),
    steps: [['File', 'requestAllPaths', [], 1, { documentsDirectory: 'file:///data/Documents/' }]],
    value: { documentsDirectory: 'file:///data/Documents/' } },
  { name: 'files.freeSpace as a number', run: (t) => t.files.freeSpace(),
    steps: [['File', 'getFreeDiskSpace', [], 1, '123456789']], value: 123456789 },

  // storage
  { name: 'storage.setBoolean', run: (t) => t.storage.setBoolean('k', true), steps: [['NativeStorage', 'putBoolean', ['k', true], 1, true]], value: true },
  { name: 'storage.setInt drops the fraction', run: (t) => t.storage.setInt('n', 5.7), steps: [['NativeStorage', 'putInt', ['n', 5], 1, 5]], value: 5 },
  { name: 'storage.setDouble', run: (t) => t.storage.setDouble('d', 1.5), steps: [['NativeStorage', 'putDouble', ['d', 1.5], 1, 1.5]], value: 1.5 },
  { name: 'storage.setString', run: (t) => t.storage.setString('s', 'v'), steps: [['NativeStorage', 'putString', ['s', 'v'], 1, 'v']], value: 'v' },
  { name: 'storage.setItem as JSON', run: (t) => t.storage.setItem('o', { a: [1] }),
    steps: [['NativeStorage', 'setItem', ['o', '{"a":[1]}'], 1, '{"a":[1]}']], value: { a: [1] } },
  { name: 'storage.set of a boolean', run: (t) => t.storage.set('b', false), steps: [['NativeStorage', 'putBoolean', ['b', false], 1, false]], value: false },
  { name: 'storage.set of an integer', run: (t) => t.storage.set('i', 3), steps: [['NativeStorage', 'putInt', ['i', 3], 1, 3]], value: 3 },
  { name: 'storage.set of a fraction', run: (t) => t.storage.set('x', 2.5), steps: [['NativeStorage', 'putDouble', ['x', 2.5], 1, 2.5]], value: 2.5 },
  { name: 'storage.set of a text', run: (t) => t.storage.set('t', 'x'), steps: [['NativeStorage', 'putString', ['t', 'x'], 1, 'x']], value: 'x' },
  { name: 'storage.set of an object', run: (t) => t.storage.set('o', [1]), steps: [['NativeStorage', 'setItem', ['o', '[1]'], 1, '[1]']], value: [1] },
  { name: 'storage.getBoolean', run: (t) => t.storage.getBoolean('k'), steps: [['NativeStorage', 'getBoolean', ['k'], 1, true]], value: true },
  { name: 'storage.getInt', run: (t) => t.storage.getInt('n'), steps: [['NativeStorage', 'getInt', ['n'], 1, 0]], value: 0 },
  { name: 'storage.getDouble', run: (t) => t.storage.getDouble('d'), steps: [['NativeStorage', 'getDouble', ['d'], 1, 0.25]], value: 0.25 },
  { name: 'storage.getString of nothing stored', run: (t) => t.storage.getString('s'), steps: [['NativeStorage', 'getString', ['s'], 1, null]], value: null },
  { name: 'storage.getItem', run: (t) => t.storage.getItem('o'), steps: [['NativeStorage', 'getItem', ['o'], 1, '{"a":1}']], value: { a: 1 } },
  { name: 'storage.getItem of nothing stored', run: (t) => t.storage.getItem('o'), steps: [['NativeStorage', 'getItem', ['o'], 9, 2]], value: null },
  { name: 'storage.remove', run: (t) => t.storage.remove('k'), steps: [['NativeStorage', 'remove', ['k'], 1, null]], value: undefined },
  { name: 'storage.clear', run: (t) => t.storage.clear(), steps: [['NativeStorage', 'clear', [], 1, null]], value: undefined },
  { name: 'storage.keys', run: (t) => t.storage.keys(), steps: [['NativeStorage', 'keys', [], 1, ['a', 'b']]], value: ['a', 'b'] },
  { name: 'storage.useSuite', run: (t) => t.storage.useSuite('group.example'),
    steps: [['NativeStorage', 'initWithSuiteName', ['group.example'], 0, null]], value: undefined },

  // notifications
  { name: 'notifications.schedule with a date', run: (t) => t.notifications.schedule({ id: 1, title: 'T', trigger: { at: new Date(5000) } }),
    steps: [['LocalNotification', 'schedule', [{ id: 1, title: 'T', trigger: { type: 'calendar', at: 5000 } }], 1, true]], value: true },
  { name: 'notifications.schedule of several, a region among them',
    run: (t) => t.notifications.schedule([{ id: 1, trigger: { in: 5, unit: 'second' } },
                                          { id: 2, trigger: { type: 'location', center: [1, 2], radius: 9, notifyOnEntry: true } }]),
    steps: [['LocalNotification', 'schedule', [{ id: 1, trigger: { type: 'calendar', in: 5, unit: 'second' } },
                                               { id: 2, trigger: { type: 'location', center: [1, 2], radius: 9, notifyOnEntry: true } }], 1, false]],
    value: false },
  { name: 'notifications.update', run: (t) => t.notifications.update({ id: 1, text: 'new' }),
    steps: [['LocalNotification', 'update', [{ id: 1, text: 'new' }], 1, true]], value: true },
  { name: 'notifications.cancel', run: (t) => t.notifications.cancel([1, '2']), steps: [['LocalNotification', 'cancel', [1, 2], 1, null]], value: undefined },
  { name: 'notifications.cancelAll', run: (t) => t.notifications.cancelAll(), steps: [['LocalNotification', 'cancelAll', [], 1, null]], value: undefined },
  { name: 'notifications.clear of one', run: (t) => t.notifications.clear(4), steps: [['LocalNotification', 'clear', [4], 1, null]], value: undefined },
  { name: 'notifications.clearAll', run: (t) => t.notifications.clearAll(), steps: [['LocalNotification', 'clearAll', [], 1, null]], value: undefined },
  { name: 'notifications.ids', run: (t) => t.notifications.ids(), steps: [['LocalNotification', 'ids', [], 1, [1, 2]]], value: [1, 2] },
  { name: 'notifications.ids scheduled', run: (t) => t.notifications.ids({ type: 'scheduled' }), steps: [['LocalNotification', 'scheduledIds', [], 1, [1]]], value: [1] },
  { name: 'notifications.ids triggered', run: (t) => t.notifications.ids({ type: 'triggered' }), steps: [['LocalNotification', 'triggeredIds', [], 1, []]], value: [] },
  { name: 'notifications.getAll gives trigger dates as Dates', run: (t) => t.notifications.getAll(),
    steps: [['LocalNotification', 'notifications', [], 1, [{ id: 1, trigger: { type: 'calendar', at: 5000 } }]]],
    value: [{ id: 1, trigger: { type: 'calendar', at: new Date(5000) } }] },
  { name: 'notifications.getAll scheduled', run: (t) => t.notifications.getAll({ type: 'scheduled' }),
    steps: [['LocalNotification', 'scheduledNotifications', [], 1, []]], value: [] },
  { name: 'notifications.getAll triggered by ids', run: (t) => t.notifications.getAll({ type: 'triggered', ids: [3] }),
    steps: [['LocalNotification', 'triggeredNotifications', [3], 1, [{ id: 3 }]]], value: [{ id: 3 }] },
  { name: 'notifications.get of none', run: (t) => t.notifications.get(9), steps: [['LocalNotification', 'notification', [9], 1, null]], value: null },
  { name: 'notifications.type', run: (t) => t.notifications.type(1), steps: [['LocalNotification', 'type', [1], 1, 'scheduled']], value: 'scheduled' },
  { name: 'notifications.hasPermission', run: (t) => t.notifications.hasPermission(), steps: [['LocalNotification', 'check', [], 1, true]], value: true },
  { name: 'notifications.requestPermission', run: (t) => t.notifications.requestPermission(), steps: [['LocalNotification', 'request', [], 1, false]], value: false },
  { name: 'notifications.addActions', run: (t) => t.notifications.addActions('tea', [{ id: 'reply', type: 'input', title: 'Reply' }]),
    steps: [['LocalNotification', 'actions', [{ actionGroupId: 'tea', actions: [{ id: 'reply', type: 'input', title: 'Reply' }] }], 1, null]],
    value: undefined },
  { name: 'badge.set', run: (t) => t.badge.set(3), steps: [['Badge', 'set', [3], 1, 3]], value: 3 },
  { name: 'badge.get', run: (t) => t.notifications.badge.get(), steps: [['Badge', 'get', [], 1, 2]], value: 2 },
  { name: 'badge.increase', run: (t) => t.badge.increase(2), steps: [['Badge', 'get', [], 1, 2], ['Badge', 'set', [4], 1, 4]], value: 4 },
  { name: 'badge.decrease stops at 0', run: (t) => t.badge.decrease(5), steps: [['Badge', 'get', [], 1, 2], ['Badge', 'set', [0], 1, 0]], value: 0 },
  { name: 'badge.clear', run: (t) => t.badge.clear(), steps: [['Badge', 'clear', [], 1, 0]], value: 0 },
  { name: 'badge.hasPermission', run: (t) => t.badge.hasPermission(), steps: [['Badge', 'check', [], 1, true]], value: true },
  { name: 'badge.requestPermission', run: (t) => t.badge.requestPermission(), steps: [['Badge', 'request', [], 1, true]], value: true },
  { name: 'badge.configure', run: (t) => t.badge.configure({ autoClear: true }), steps: [['Badge', 'save', [{ autoClear: true }], 'post']], value: undefined },
  { name: 'badge.configuration of none saved', run: (t) => t.badge.configuration(), steps: [['Badge', 'load', [], 1, null]], value: null },

  // media: the status channel is opened by the first media object
  { name: 'media sound.load', run: (t, ctx) => { const sound = t.media.sound('sounds/a.wav'); ctx.id = sound.id; return sound.load(); },
    steps: [['Media', 'messageChannel', [], 'post'], ['Media', 'create', (ctx) => [ctx.id, 'sounds/a.wav'], 1, null]], value: undefined },
  { name: 'media sound.play resolves when it runs',
    run: (t, ctx) => { const sound = t.media.sound('a.wav'); ctx.id = sound.id; return sound.play({ loops: 2, playWhenLocked: false }); },
    steps: [['Media', 'messageChannel', [], 'post'],
            ['Media', 'startPlayingAudio', (ctx) => [ctx.id, 'a.wav', { numberOfLoops: 2, playAudioWhenScreenIsLocked: false }], 'post'],
            ['Media', 'messageChannel', [], 1, (ctx) => status(ctx, 1, 2), true]], value: undefined },
  { name: 'media sound.pause, stop, seek, volume, rate and release of a playing sound',
    run: async (t, ctx) => {
      const sound = t.media.sound('a.wav');
      ctx.id = sound.id;
      await sound.play();
      const paused = sound.pause();
      await sound.seek(1.5);
      await sound.setVolume(0.5);
      await sound.setRate(2);
      await paused;
      const stopped = sound.stop();
      return stopped.then(() => sound.release());
    },
    steps: [['Media', 'messageChannel', [], 'post'], ['Media', 'startPlayingAudio', (ctx) => [ctx.id, 'a.wav', {}], 'post'],
            ['Media', 'messageChannel', [], 1, (ctx) => status(ctx, 1, 2), true], ['Media', 'pausePlayingAudio', (ctx) => [ctx.id], 'post'],
            ['Media', 'seekToAudio', (ctx) => [ctx.id, 1500], 'post'], ['Media', 'setVolume', (ctx) => [ctx.id, 0.5], 'post'],
            ['Media', 'setRate', (ctx) => [ctx.id, 2], 'post'], ['Media', 'messageChannel', [], 1, (ctx) => status(ctx, 1, 3), true],
            ['Media', 'stopPlayingAudio', (ctx) => [ctx.id], 'post'], ['Media', 'messageChannel', [], 1, (ctx) => status(ctx, 1, 4), true],
            ['Media', 'release', (ctx) => [ctx.id], 'post']], value: undefined },
  { name: 'media sound.position', run: (t, ctx) => { const sound = t.media.sound('a.wav'); ctx.id = sound.id; return sound.position(); },
    steps: [['Media', 'messageChannel', [], 'post'], ['Media', 'getCurrentPositionAudio', (ctx) => [ctx.id], 1, 1.25]], value: 1.25 },
  { name: 'media recorder start, pause, resume, amplitude and stop',
    run: async (t, ctx) => {
      const recorder = t.media.recorder('documents://memo.wav');
      ctx.id = recorder.id;
      await recorder.start();
      await recorder.pause();
      await recorder.resume();
      const level = await recorder.amplitude();
      await recorder.stop();
      return level;
    },
    steps: [['Media', 'messageChannel', [], 'post'], ['Media', 'startRecordingAudio', (ctx) => [ctx.id, 'documents://memo.wav'], 'post'],
            ['Media', 'messageChannel', [], 1, (ctx) => status(ctx, 1, 2), true],
            ['Media', 'pauseRecordingAudio', (ctx) => [ctx.id], 'post'], ['Media', 'messageChannel', [], 1, (ctx) => status(ctx, 1, 3), true],
            ['Media', 'resumeRecordingAudio', (ctx) => [ctx.id], 'post'], ['Media', 'messageChannel', [], 1, (ctx) => status(ctx, 1, 2), true],
            ['Media', 'getCurrentAmplitudeAudio', (ctx) => [ctx.id], 1, 0.25],
            ['Media', 'stopRecordingAudio', (ctx) => [ctx.id], 'post'], ['Media', 'messageChannel', [], 1, (ctx) => status(ctx, 1, 4), true]],
    value: 0.25 },

  // capture
  { name: 'capture.photo', run: (t) => t.capture.photo(), steps: [['Capture', 'captureImage', [{}], 1, [CLIP]]],
    value: { name: 'audio_001.wav', path: '/tmp/audio_001.wav', url: CLIP.localURL, type: 'audio/wav', size: 44, modified: new Date(1700000000000) } },
  { name: 'capture.video with a duration', run: (t) => t.capture.video({ duration: 2 }).then((file) => file.name),
    steps: [['Capture', 'captureVideo', [{ duration: 2 }], 1, [CLIP]]], value: 'audio_001.wav' },
  { name: 'capture.audio', run: (t) => t.capture.audio({ duration: 10 }).then((file) => file.url),
    steps: [['Capture', 'captureAudio', [{ duration: 10 }], 1, [CLIP]]], value: CLIP.localURL },
  { name: 'capture.formatData of a captured file', run: (t) => t.capture.formatData({ path: '/tmp/a.mov', type: 'video/quicktime' }),
    steps: [['Capture', 'getFormatData', ['/tmp/a.mov', 'video/quicktime'], 1, { duration: 2, width: 320, height: 240 }]],
    value: { duration: 2, width: 320, height: 240 } },
  { name: 'capture.supportedModes from the statement', run: (t) => t.capture.supportedModes(),
    steps: [['Capture', 'getMediaModes', [], 'post'],
            ['eval', 'navigator.device.capture.setSupportedModes({"image":[{"type":"image/jpeg","height":0,"width":0}],"video":null,"audio":null});']],
    value: { image: [{ type: 'image/jpeg', height: 0, width: 0 }], video: null, audio: null } },

  // dialogs
  { name: 'dialogs.alert', run: (t) => t.dialogs.alert('Saved.', { title: 'Photos' }),
    steps: [['Notification', 'alert', ['Saved.', 'Photos', 'OK'], 1, 1]], value: undefined },
  { name: 'dialogs.confirm answered with the second button', run: (t) => t.dialogs.confirm('Upload?'),
    steps: [['Notification', 'confirm', ['Upload?', '', ['OK', 'Cancel']], 1, 2]], value: false },
  { name: 'dialogs.choose counts from 0', run: (t) => t.dialogs.choose('When?', ['Now', 'Later', 'Never']),
    steps: [['Notification', 'confirm', ['When?', '', ['Now', 'Later', 'Never']], 1, 3]], value: 2 },
  { name: 'dialogs.prompt', run: (t) => t.dialogs.prompt('Name?', { defaultText: 'x' }),
    steps: [['Notification', 'prompt', ['Name?', '', ['OK', 'Cancel'], 'x'], 1, { buttonIndex: 1, input1: 'Holiday' }]], value: 'Holiday' },
  { name: 'dialogs.prompt cancelled', run: (t) => t.dialogs.prompt('Name?'),
    steps: [['Notification', 'prompt', ['Name?', '', ['OK', 'Cancel'], ''], 1, { buttonIndex: 2, input1: 'typed' }]], value: null },
  { name: 'dialogs.beep', run: (t) => t.dialogs.beep(3), steps: [['Notification', 'beep', [3], 'post']], value: undefined },
  { name: 'dialogs.pickDate gives a Date',
    run: (t) => t.dialogs.pickDate({ mode: 'date', date: new Date(2024, 4, 1, 10, 30), minuteInterval: 5, doneColor: '#1F7A45' }),
    steps: [['DatePicker', 'show', [{ mode: 'date', allowOldDates: 1, allowFutureDates: 1, date: '2024-05-01T10:30:00Z', minuteInterval: 5,
                                      doneButtonColor: '#1F7A45' }], 'post'],
            ['eval', 'datePicker._dateSelected("1714559400.000000");']], value: new Date(1714559400000) },
  { name: 'dialogs.pickDate cancelled gives null', run: (t) => t.dialogs.pickDate({ allowPast: false, min: new Date(2024, 0, 1) }),
    steps: [['DatePicker', 'show', [{ mode: 'datetime', allowOldDates: 0, allowFutureDates: 1, minDate: '2024-01-01T00:00:00Z' }], 'post'],
            ['eval', 'datePicker._dateSelectionCanceled();']], value: null },

  // device, appVersion
  { name: 'device.info', run: (t) => t.device.info(), steps: [['Device', 'getDeviceInfo', [], 1, { platform: 'iOS' }]], value: { platform: 'iOS' } },
  { name: 'appVersion.name', run: (t) => t.appVersion.name(), steps: [['AppVersion', 'getAppName', [], 1, 'Demo']], value: 'Demo' },
  { name: 'appVersion.packageName', run: (t) => t.appVersion.packageName(), steps: [['AppVersion', 'getPackageName', [], 1, 'org.x']], value: 'org.x' },
  { name: 'appVersion.versionNumber of none', run: (t) => t.appVersion.versionNumber(), steps: [['AppVersion', 'getVersionNumber', [], 1, null]], value: null },
  { name: 'appVersion.versionCode', run: (t) => t.appVersion.versionCode(), steps: [['AppVersion', 'getVersionCode', [], 1, '42']], value: '42' },

  // statusBar, keyboard, launchScreen: the status bar's events are asked for with its first call
  { name: 'statusBar.overlaysWebView', run: (t) => t.statusBar.overlaysWebView(false),
    steps: [['StatusBar', '_ready', [], 'post'], ['StatusBar', 'overlaysWebView', [false], 'post']], value: undefined },
  ...['default', 'lightContent', 'blackTranslucent', 'blackOpaque'].map((style) => ({
    name: `statusBar.setStyle ${style}`, run: (t) => t.statusBar.setStyle(style),
    steps: [['StatusBar', '_ready', [], 'post'], ['StatusBar', 'style' + style[0].toUpperCase() + style.slice(1), [], 'post']], value: undefined })),
  { name: 'statusBar.setBackgroundColor of a hex text', run: (t) => t.statusBar.setBackgroundColor('#112233'),
    steps: [['StatusBar', '_ready', [], 'post'], ['StatusBar', 'backgroundColorByHexString', ['#112233'], 'post']], value: undefined },
  { name: 'statusBar.setBackgroundColor of a name', run: (t) => t.statusBar.setBackgroundColor('red'),
    steps: [['StatusBar', '_ready', [], 'post'], ['StatusBar', 'backgroundColorByName', ['red'], 'post']], value: undefined },
  { name: 'statusBar.hide', run: (t) => t.statusBar.hide(), steps: [['StatusBar', '_ready', [], 'post'], ['StatusBar', 'hide', [], 'post']], value: undefined },
  { name: 'statusBar.show', run: (t) => t.statusBar.show(), steps: [['StatusBar', '_ready', [], 'post'], ['StatusBar', 'show', [], 'post']], value: undefined },
  { name: 'keyboard.close', run: (t) => t.keyboard.close(), steps: [['Keyboard', 'close', [], 'post']], value: undefined },
  { name: 'keyboard.disableScroll', run: (t) => t.keyboard.disableScroll(true), steps: [['Keyboard', 'disableScroll', [true], 'post']], value: undefined },
  { name: 'keyboard.hideAccessoryBar', run: (t) => t.keyboard.hideAccessoryBar(false),
    steps: [['Keyboard', 'hideKeyboardAccessoryBar', [false], 'post']], value: undefined },
  { name: 'launchScreen.show', run: (t) => t.launchScreen.show(), steps: [['LaunchScreen', 'show', [], 'post']], value: undefined },
  { name: 'launchScreen.hide', run: (t) => t.launchScreen.hide(), steps: [['LaunchScreen', 'hide', [], 'post']], value: undefined },

  // transitions
  { name: 'transitions.slide', run: (t) => t.transitions.slide({ direction: 'left', duration: 500, slowdownFactor: 4, href: 'b.html' }),
    steps: [['NativePageTransitions', 'slide', [{ direction: 'left', duration: 500, slowdownfactor: 4, href: 'b.html' }], 1, null]], value: undefined },
  { name: 'transitions.flip held back', run: (t) => t.transitions.flip({ direction: 'right', hold: true }),
    steps: [['NativePageTransitions', 'flip', [{ direction: 'right', iosdelay: -1 }], 1, null]], value: undefined },
  { name: 'transitions.drawer', run: (t) => t.transitions.drawer({ action: 'open', origin: 'left' }),
    steps: [['NativePageTransitions', 'drawer', [{ action: 'open', origin: 'left' }], 1, null]], value: undefined },
  { name: 'transitions.fade after a delay', run: (t) => t.transitions.fade({ duration: 400, delay: 100, href: '#top' }),
    steps: [['NativePageTransitions', 'fade', [{ duration: 400, href: '#top', iosdelay: 100 }], 1, null]], value: undefined },
  { name: 'transitions.curl', run: (t) => t.transitions.curl({ direction: 'up' }),
    steps: [['NativePageTransitions', 'curl', [{ direction: 'up' }], 1, null]], value: undefined },
  { name: 'transitions.executePending', run: (t) => t.transitions.executePending(),
    steps: [['NativePageTransitions', 'executePendingTransition', [], 1, null]], value: undefined },
  { name: 'transitions.cancelPending', run: (t) => t.transitions.cancelPending(),
    steps: [['NativePageTransitions', 'cancelPendingTransition', [], 1, null]], value: undefined },

  // the native side's list of services, asked for once by the first call
  { name: 'nativeServices', known: false, run: (t) => t.nativeServices(),
    steps: [['TanwickServices', 'services', [], 1, { services: { file: { className: 'TWKFile', actions: ['readAsText'] } } }]],
    value: { file: { className: 'TWKFile', actions: ['readAsText'] } } },
  { name: 'notifications.on asks for the launch details and the held events', run: (t) => { t.notifications.on('click', () => {}); },
    steps: [['LocalNotification', 'launch', [], 'post'], ['LocalNotification', 'ready', [], 'post']], value: undefined },

  // console: lines without an answer
  { name: 'console.log of several values', run: (t) => t.console.log('saved', { id: 3 }, 4),
    steps: [['Console', 'logLevel', ['LOG', 'saved {"id":3} 4'], 'post']], value: undefined },
  { name: 'console.warn', run: (t) => t.console.warn('careful'), steps: [['Console', 'logLevel', ['WARN', 'careful'], 'post']], value: undefined },
  { name: 'console.error', run: (t) => t.console.error('bad'), steps: [['Console', 'logLevel', ['ERROR', 'bad'], 'post']], value: undefined },
];

const resolveFn = (value, ctx) => (typeof value === 'function' ? value(ctx) : value);

// Runs a case; gives the commands it posted and how its promise ended.
async function runCase(testCase) {
  const helper = await loadApiPage({ known: testCase.known !== false });
  const ctx = {};
  const promise = Promise.resolve().then(() => testCase.run(helper.api, ctx));
  const seen = [];
  for (const [service, action, args, statusOrPost, message, keep] of testCase.steps) {
    if (service === 'eval') {
      await helper.evalJs(action);
      continue;
    }
    const command = await helper.pending(service, action);
    seen.push(command);
    assert.deepEqual(helper.page.plain(command[3]), resolveFn(args, ctx), `${testCase.name}: arguments of ${service}.${action}`);
    if (statusOrPost !== 'post') {
      await helper.answer(service, action, statusOrPost, resolveFn(message, ctx), !!keep);
    }
  }
  let value;
  let error = null;
  try {
    value = await promise;
  } catch (caught) {
    error = caught;
  }
  return { helper, value, error, posted: helper.page.posted.slice() };
}

const reached = new Set();

test('each function posts its command, reads the answer in JavaScript types, and resolves', async () => {
  for (const testCase of CASES) {
    if (process.env.DEBUG_CASES) console.error(testCase.name);
    const { helper, value, error, posted } = await runCase(testCase);
    assert.equal(error, null, `${testCase.name}: ${error && error.stack}`);
    assert.deepEqual(value === undefined ? undefined : helper.page.plain(value), testCase.value, testCase.name);
    for (const command of posted) reached.add(`${command[1]}.${command[2]}`);
  }
});

// [case name, the call, the answer's status and message, the error's name and code, words of its message]
const ERRORS = [
  ['a missing file', (t) => t.files.readText('gone.txt'), 6, 1, 'NOT_FOUND_ERR', 1, /files.readAsText twkfile:\/\/localhost\/documents\/gone.txt: the file or folder does not exist/],
  ['a write that cannot be done', (t) => t.files.write('a.txt', 'x'), 9, 9, 'INVALID_MODIFICATION_ERR', 9, /not possible/],
  ['removing a root', (t) => t.files.remove('twkfile://localhost/documents/'), 6, 6, 'NO_MODIFICATION_ALLOWED_ERR', 6, /may not be changed/],
  ['a root that is not registered', (t) => t.files.readText('x', { root: 'nosuch' }), 0, null, 'ENCODING_ERR', 5, /no registered filesystem holds it/],
  ['a refused write argument', (t) => t.files.write('a.txt', 'x'), 9, 'Invalid parameter type', 'NATIVE_ERROR', 0, /Invalid parameter type/],
  ['a storage write that failed', (t) => t.storage.setString('k', 'v'), 9, 'Write has failed', 'WRITE_FAILED', 0, /storage.putString "k": the value could not be written/],
  ['a storage read without a key', (t) => t.storage.getBoolean('k'), 9, 'Reference was null', 'NULL_REFERENCE', 0, /the key is missing/],
  ['an item write that failed', (t) => t.storage.setItem('k', 1), 9, 1, 'WRITE_FAILED', 1, /item could not be written/],
  ['a cancelled capture', (t) => t.capture.photo(), 9, { code: 3 }, 'CAPTURE_NO_MEDIA_FILES', 3, /cancelled/],
  ['a capture this machine cannot do', (t) => t.capture.video(), 9, { code: 20 }, 'CAPTURE_NOT_SUPPORTED', 20, /cannot capture/],
  ['a format without a type', (t) => t.capture.formatData('/tmp/x'), 9, { code: 2 }, 'CAPTURE_INVALID_ARGUMENT', 2, /type of the file/],
  ['a flip in no direction', (t) => t.transitions.flip({ direction: 'diagonal' }), 9, 'direction should be one of up|down|left|right', 'INVALID_DIRECTION', 0, /direction should be/],
  ['a slide to no page', (t) => t.transitions.slide({ href: 'other' }), 9, 'href must be null, a .html file or a #navigationhash', 'INVALID_HREF', 0, /href must be/],
  ['any other failure', (t) => t.device.info(), 9, 'broken', 'NATIVE_ERROR', 0, /Device.getDeviceInfo failed: broken/],
];

test('error answers become TanwickErrors with the service, the action, a stable name and code and words', async () => {
  for (const [name, run, answerStatus, message, errorName, code, words] of ERRORS) {
    const helper = await loadApiPage();
    const promise = run(helper.api);
    promise.catch(() => {});
    await helper.page.endTurn();
    const [, service, action] = helper.page.posted[helper.page.posted.length - 1];
    await helper.answer(service, action, answerStatus, message);
    const error = await promise.then(() => null, (caught) => caught);
    assert.ok(error instanceof helper.api.TanwickError, name);
    assert.ok(error instanceof helper.page.evaluate('Error'), name);
    assert.deepEqual([error.name, error.code, error.service, error.action], [errorName, code, service, action], name);
    assert.match(error.message, words, name);
  }
});

test('a media error status rejects the waiting call with the media code by name', async () => {
  const helper = await loadApiPage();
  const sound = helper.api.media.sound('nowhere.wav');
  const playing = sound.play();
  playing.catch(() => {});
  await helper.answer('Media', 'messageChannel', 1,
    { action: 'status', status: { id: sound.id, msgType: 9, value: { code: 1, message: "Cannot use audio file from resource 'nowhere.wav'" } } }, true);
  const error = await playing.then(() => null, (caught) => caught);
  assert.ok(error instanceof helper.api.TanwickError);
  assert.deepEqual([error.name, error.code, error.service], ['MEDIA_ERR_ABORTED', 1, 'Media']);
  assert.match(error.message, /nowhere.wav/);
});

// Runs after the table above has filled `reached`.
test('every action of every native action table is reached by the API or listed as deliberately raw', async () => {
  const native = await nativeTables();
  const byClass = Object.fromEntries(Object.entries(SERVICE_CLASSES).map(([service, className]) => [className, service]));
  const missing = [];
  const unknown = [];
  for (const [className, actions] of Object.entries(native)) {
    for (const action of actions) {
      const key = `${byClass[className] || className}.${action}`;
      if (!reached.has(key) && !(key in DELIBERATELY_RAW)) missing.push(key);
    }
  }
  for (const key of reached) {
    const [service, action] = key.split('.');
    if (!(native[SERVICE_CLASSES[service]] || []).includes(action)) unknown.push(key);
  }
  for (const key of Object.keys(DELIBERATELY_RAW)) {
    const [service, action] = key.split('.');
    if (!(native[SERVICE_CLASSES[service] || service] || []).includes(action)) unknown.push(key);
    if (reached.has(key)) unknown.push(`${key} (listed as raw but reached)`);
  }
  assert.deepEqual(missing, [], 'native actions the API does not reach');
  assert.deepEqual(unknown, [], 'actions the API or the raw list name that no native table has');
});

test('files.url names an entry under a root, escaping each name, and leaves URLs as they are', async () => {
  const { api } = await loadApiPage();
  const cases = [
    [['photos/a b#1.png'], 'twkfile://localhost/documents/photos/a%20b%231.png'],
    [['/x', { root: 'temporary' }], 'twkfile://localhost/temporary/x'],
    [['//a//b'], 'twkfile://localhost/documents/a//b'],
    [["notes/Tea_list-2.(old)!~*'.txt"], "twkfile://localhost/documents/notes/Tea_list-2.(old)!~*'.txt"],
    [['50%/why?.txt'], 'twkfile://localhost/documents/50%25/why%3F.txt'],
    [['café/naïve.txt'], 'twkfile://localhost/documents/caf%C3%A9/na%C3%AFve.txt'],
    [['a:b/c;d=e&f+g'], 'twkfile://localhost/documents/a%3Ab/c%3Bd%3De%26f%2Bg'],
    [['file:///data/x'], 'file:///data/x'],
    [['twkfile://localhost/cache/a b'], 'twkfile://localhost/cache/a b'],
    [['twkfileish/a.txt'], 'twkfile://localhost/documents/twkfileish/a.txt'],
  ];
  for (const [args, expected] of cases) assert.equal(api.files.url(...args), expected, JSON.stringify(args));
  assert.throws(() => api.files.url(7), { name: 'TypeError' });
});

// A misuse the API finds before the call rejects the function's promise, like any other
// failure, and sends nothing.
const MISUSES = [
  ['files.readText of no path', (t) => t.files.readText(7)],
  ['files.write to no path', (t) => t.files.write(undefined, 'x')],
  ['files.list of a number', (t) => t.files.list(5)],
  ['files.copy from no path', (t) => t.files.copy(null, 'b.txt')],
  ['files.exists of no path', (t) => t.files.exists({})],
  ['files.remove of no path', (t) => t.files.remove()],
  ['notifications.schedule of no notification', (t) => t.notifications.schedule(null)],
  ['notifications.update of a number', (t) => t.notifications.update([7])],
  ['capture.formatData of nothing', (t) => t.capture.formatData()],
  ['storage.getString of no key', (t) => t.storage.getString('')],
];

test('a misuse rejects with a TypeError instead of throwing, and sends nothing', async () => {
  const helper = await loadApiPage();
  const PagePromise = helper.page.evaluate('Promise');
  for (const [name, run] of MISUSES) {
    let promise;
    assert.doesNotThrow(() => { promise = run(helper.api); }, name);
    assert.ok(promise instanceof PagePromise, `${name}: a promise`);
    const error = await promise.then(() => null, (caught) => caught);
    assert.equal(error && error.name, 'TypeError', name);
  }
  assert.deepEqual(await helper.commands(), [], 'nothing was sent');
});

test('files.write sends a Blob as its bytes and refuses other data with a rejection', async () => {
  const helper = await loadApiPage();
  helper.window.Blob = Blob;
  const written = helper.api.files.write('a.bin', new Blob([new Uint8Array([1, 2, 3])]));
  const command = await (async () => {
    for (let i = 0; i < 20; i++) {
      await new Promise((resolve) => setImmediate(resolve));
      if (helper.page.posted.some((c) => c[2] === 'write')) return helper.pending('File', 'write');
    }
    throw new Error('the Blob was never written');
  })();
  assert.deepEqual(helper.page.plain(command[3]), [DOCS + 'a.bin', { TWKType: 'ArrayBuffer', data: 'AQID' }, 0]);
  await helper.answer('File', 'write', 1, 3);
  assert.equal(await written, 3);

  for (const data of [7, null, { text: 'x' }]) {
    let refused = null;
    const promise = helper.api.files.write('a.txt', data);
    assert.ok(promise instanceof helper.page.evaluate('Promise'), 'a promise, not a throw');
    await promise.catch((error) => { refused = error; });
    assert.equal(refused && refused.name, 'TypeError', JSON.stringify(data));
  }
  assert.equal(helper.page.posted.filter((c) => c[2] === 'write').length, 1, 'refused data is never sent');
});
