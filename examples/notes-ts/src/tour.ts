// A walk through every namespace of the page API against the real services, each step
// reported on the system log as "NOTES <namespace> ok <what it saw>" or
// "NOTES <namespace> FAILED <error>", then "NOTES DONE <passed>/<steps>". The program's
// end-to-end test runs it; the dialogs and the camera are answered by the test's set-up.
import {
  appVersion, badge, call, capture, console as log, device, dialogs, files, keyboard, launchScreen, lifecycle, media,
  nativeServices, notifications, onOpenURL, statusBar, storage, TanwickError, transitions,
} from 'tanwick';
import { deleteNote, noteIds, readNote, registerReminderActions, saveNote } from './notes';

type Step = [namespace: string, run: () => Promise<string>];

function check(condition: boolean, what: string): void {
  if (!condition) throw new Error(`expected ${what}`);
}

function wait(milliseconds: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, milliseconds));
}

async function rejection(promise: Promise<unknown>): Promise<TanwickError> {
  try {
    await promise;
  } catch (error) {
    if (error instanceof TanwickError) return error;
    throw error;
  }
  throw new Error('expected a TanwickError');
}

const STEPS: Step[] = [
  ['lifecycle', async () => {
    await lifecycle.ready();
    lifecycle.on('resume', () => log.log('NOTES resumed'));
    return 'deviceready';
  }],

  ['services', async () => {
    const services = await nativeServices();
    check(services.file?.actions?.includes('readAsText') === true, 'the File service');
    const refused = await rejection(call('Clipboard', 'copy', ['x']));
    check(refused.name === 'SERVICE_NOT_MAPPED' && refused.message.includes('<feature name="Clipboard">'), 'the fix named');
    return `${Object.keys(services).length} mapped, Clipboard refused with ${refused.name}`;
  }],

  ['files', async () => {
    await files.makeFolder('tour/deep');
    const written = await files.write('tour/a.txt', 'hello');
    await files.append('tour/a.txt', ', world');
    const text = await files.readText('tour/a.txt');
    check(text === 'hello, world', `the text back, not ${text}`);
    const bytes = await files.readBytes('tour/a.txt', { start: 0, end: 5 });
    check(new TextDecoder().decode(bytes) === 'hello', 'five bytes');
    check((await files.readDataURL('tour/a.txt')).startsWith('data:text/plain;base64,'), 'a data URL');
    await files.write('tour/b.bin', new Uint8Array([1, 2, 3, 4]));
    check((await files.truncate('tour/b.bin', 2)) === 2, 'a truncation');
    const stat = await files.stat('tour/a.txt');
    check(stat.size === 12 && stat.modified instanceof Date, 'size and date');
    const copy = await files.copy('tour/a.txt', 'tour/deep/copy.txt');
    await files.makeFolder('tour', { root: 'cache' });
    await files.move('tour/deep/copy.txt', 'tour/moved.txt', { toRoot: 'cache' });
    check(await files.exists('tour/moved.txt', { root: 'cache' }), 'the moved file');
    check(!(await files.exists('tour/deep/copy.txt')), 'nothing left where it was');
    const names = (await files.list('tour')).map((entry) => entry.name).sort().join(',');
    check(names === 'a.txt,b.bin,deep', `the listing, not ${names}`);
    check((await files.parent('tour/a.txt')).name === 'tour', 'the parent');
    check((await files.resolve(files.url('tour/a.txt'))).isFile, 'a resolved URL');
    check((await files.getEntry('tour/new.txt', { create: true })).isFile, 'a created entry');
    await files.excludeFromBackup('tour/b.bin');
    check((await files.diskPath('tour/a.txt')).endsWith('/Documents/tour/a.txt'), 'the path on disk');
    check((await files.roots()).some((root) => root.root === 'documents'), 'the documents root');
    check(typeof (await files.folders()).documentsDirectory === 'string', 'the container folders');
    check((await files.freeSpace()) > 0, 'free space');
    const missing = await rejection(files.readText('tour/none.txt'));
    check(missing.name === 'NOT_FOUND_ERR' && missing.code === 1, 'NOT_FOUND_ERR');
    const exists = await rejection(files.getEntry('tour/a.txt', { create: true, exclusive: true }));
    check(exists.name === 'PATH_EXISTS_ERR', 'PATH_EXISTS_ERR');
    await files.remove('tour', { recursive: true });
    await files.remove('tour', { root: 'cache', recursive: true });
    return `wrote ${written} bytes, copied to ${copy.name}, listed ${names}, ${missing.name} for a missing file`;
  }],

  ['storage', async () => {
    const launches = await storage.getInt('tour.launches');
    await storage.setInt('tour.launches', launches + 1);
    await storage.set('tour.flag', true);
    await storage.set('tour.ratio', 0.5);
    await storage.set('tour.name', 'notes');
    await storage.setItem('tour.settings', { theme: 'dark', size: 15 });
    check((await storage.getBoolean('tour.flag')) === true, 'the boolean');
    check((await storage.getDouble('tour.ratio')) === 0.5, 'the double');
    check((await storage.getString('tour.name')) === 'notes', 'the text');
    check((await storage.getItem<{ theme: string }>('tour.settings'))?.theme === 'dark', 'the item');
    check((await storage.keys()).includes('tour.settings'), 'the keys');
    await storage.remove('tour.settings');
    check((await storage.getItem('tour.settings')) === null, 'no item after the removal');
    return `launch ${launches + 1}`;
  }],

  ['notifications', async () => {
    const added: number[] = [];
    notifications.on('add', (event) => { if (event.notification) added.push(event.notification.id); });
    const permitted = await notifications.hasPermission();
    await registerReminderActions();
    const note = await saveNote('Tea', 'Buy Assam', 60);
    check((await notifications.ids({ type: 'scheduled' })).includes(note.id), 'the reminder scheduled');
    check((await notifications.get(note.id))?.title === 'Tea', 'the reminder stored');
    check((await notifications.type(note.id)) === 'scheduled', 'its type');
    const trigger = (await notifications.getAll({ ids: [note.id] }))[0]?.trigger;
    check(trigger !== undefined && 'at' in trigger && trigger.at instanceof Date, 'its date as a Date');
    await notifications.update({ id: note.id, text: 'Buy Darjeeling' });
    check((await readNote(note.id))?.text === 'Buy Assam', 'the note read back');
    check((await noteIds()).includes(note.id), 'the note listed');
    await deleteNote(note.id, false);
    check((await notifications.type(note.id)) === 'unknown', 'the reminder cancelled');
    for (let i = 0; i < 50 && !added.includes(note.id); i++) await wait(20);
    check(added.includes(note.id), 'the add event');
    return `permitted ${permitted}, reminder #${note.id} scheduled, updated and cancelled, add event heard`;
  }],

  ['badge', async () => {
    await badge.set(3);
    check((await badge.increase()) === 4, 'increased');
    check((await badge.decrease(2)) === 2, 'decreased');
    check((await notifications.badge.get()) === 2, 'read back');
    await badge.configure({ autoClear: false });
    check((await badge.configuration())?.autoClear === false, 'the configuration');
    return `cleared to ${await badge.clear()}`;
  }],

  ['media', async () => {
    const tone = media.sound('sounds/tone.wav');
    const states: string[] = [];
    tone.on('state', (state) => states.push(state));
    await tone.load();
    await tone.play();
    await tone.ended();
    await tone.release();
    const memo = media.recorder('documents://tour-memo.wav');
    await memo.start();
    await wait(400);
    const level = await memo.amplitude();
    await memo.stop();
    await memo.release();
    check((await files.stat('tour-memo.wav')).size > 44, 'a recording');
    await files.remove('tour-memo.wav');
    return `played ${tone.duration} s (${states.join(' ')}), recorded at level ${level > 0 ? 'above zero' : '0'}`;
  }],

  ['dialogs', async () => {
    await dialogs.alert('The tour shows a few dialogs.', { title: 'Notes' });
    const confirmed = await dialogs.confirm('Go on?', { title: 'Notes' });
    const name = await dialogs.prompt('Name the notebook', { title: 'Notes', defaultText: 'Home' });
    const date = await dialogs.pickDate({ mode: 'datetime', minuteInterval: 5 });
    await dialogs.beep(1);
    return `confirmed ${confirmed}, named ${name}, picked ${date ? date.toISOString() : 'nothing'}`;
  }],

  ['capture', async () => {
    const modes = await capture.supportedModes();
    const photo = await capture.photo();
    const format = await capture.formatData(photo);
    check(photo.url !== null && photo.type === 'image/jpeg', 'a photo with its URL');
    return `modes ${(modes.image ?? []).map((mode) => mode.type).join(',')}, photo ${photo.name} ${format.width}x${format.height}`;
  }],

  ['device', async () => {
    const info = await device.info();
    return `${info.platform} ${info.model}, runtime ${info.tanwick}`;
  }],

  ['appVersion', async () => `${await appVersion.name()} ${await appVersion.versionNumber()} (${await appVersion.versionCode()}), ${await appVersion.packageName()}`],

  ['statusBar', async () => {
    const visible = statusBar.once('visibilitychange');
    await statusBar.setStyle('lightContent');
    await statusBar.setBackgroundColor('#1F3A5F');
    await statusBar.overlaysWebView(false);
    return `visible ${(await visible).visible}`;
  }],

  ['keyboard', async () => {
    keyboard.on('show', ({ height }) => log.log(`NOTES keyboard ${height}`));
    await keyboard.hideAccessoryBar(true);
    await keyboard.disableScroll(false);
    await keyboard.close();
    return `visible ${keyboard.isVisible}`;
  }],

  ['launchScreen', async () => {
    await launchScreen.hide();
    return 'hidden';
  }],

  ['transitions', async () => {
    await transitions.slide({ direction: 'left', duration: 50, hold: true });
    await transitions.cancelPending();
    await transitions.fade({ duration: 100, href: '#top' });
    // A direction the types do not allow, to see the service refuse it.
    const refused = await rejection(transitions.curl({ direction: 'left' as 'up', duration: 10 }));
    return `held back and cancelled, faded to #top, curl left refused with ${refused.name}`;
  }],

  ['onOpenURL', async () => {
    onOpenURL((url) => log.log(`NOTES opened ${url}`));
    return 'listening';
  }],
];

export async function runTour(show: (namespace: string, ok: boolean, text: string) => void): Promise<number> {
  let passed = 0;
  for (const [namespace, run] of STEPS) {
    try {
      const text = await run();
      passed++;
      log.log(`NOTES ${namespace} ok ${text}`);
      show(namespace, true, text);
    } catch (error) {
      const text = error instanceof TanwickError ? `${error.name} ${error.message}` : String(error);
      log.log(`NOTES ${namespace} FAILED ${text}`);
      show(namespace, false, text);
    }
  }
  log.log(`NOTES DONE ${passed}/${STEPS.length}`);
  return passed;
}
