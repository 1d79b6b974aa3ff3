// The declarations as a page uses them: type-checked in strict mode, never run.
import {
  TanwickError, files, storage, notifications, badge, media, capture, dialogs, device, appVersion, statusBar, keyboard,
  launchScreen, transitions, lifecycle, onOpenURL, console as log, nativeServices, call, type Entry,
} from 'tanwick';

export async function everyNamespace(): Promise<string[]> {
  const lines: string[] = [];
  const written: number = await files.write('notes/a.txt', 'hello', { position: 0 });
  const text: string = await files.readText('notes/a.txt', { start: 0, end: -1 });
  const bytes: Uint8Array = await files.readBytes('twkfile://localhost/temporary/a.bin');
  const entries: Entry[] = await files.list('notes', { root: 'documents' });
  const stat = await files.stat('notes/a.txt');
  const modified: Date | null = stat.modified;
  lines.push(`${written} ${text} ${bytes.length} ${entries.map((entry) => entry.url).join()} ${modified?.toISOString()}`);

  const launches: number = await storage.getInt('launches');
  await storage.set('launches', launches + 1);
  const settings = await storage.getItem<{ theme: string }>('settings');
  lines.push(settings ? settings.theme : 'no settings');

  const permitted: boolean = await notifications.schedule({
    id: 1, title: 'Tea', trigger: { at: new Date(Date.now() + 5000) },
    actions: [{ id: 'reply', type: 'input', title: 'Reply' }],
  });
  await notifications.schedule({ id: 2, trigger: { every: { hour: 9, minute: 0 } } });
  await notifications.schedule({ id: 3, trigger: { type: 'location', center: [52.5, 13.4], radius: 100, notifyOnEntry: true } });
  const off = notifications.on('click', (event) => lines.push(`${event.type} ${event.notification?.id}`));
  off();
  for await (const event of notifications.events('trigger')) {
    lines.push(String(event.foreground));
    break;
  }
  lines.push(String(permitted), String(await badge.increase()), String(await notifications.badge.get()));

  const chime = media.sound('sounds/chime.wav');
  chime.on('duration', (seconds: number) => lines.push(seconds.toFixed(1)));
  const started: Promise<string> = chime.once('running');
  await chime.play({ loops: 1 });
  lines.push(await started);
  await chime.ended();
  const recorder = media.recorder('documents://memo.wav');
  await recorder.start();
  const level: number = await recorder.amplitude();
  await recorder.stop();
  lines.push(level.toFixed(2));

  try {
    const photo = await capture.photo();
    lines.push(photo.url ?? photo.path, String((await capture.formatData(photo)).width));
  } catch (error) {
    if (error instanceof TanwickError && error.name === 'CAPTURE_NO_MEDIA_FILES') lines.push('cancelled');
    else throw error;
  }

  const ok: boolean = await dialogs.confirm('Sure?', { title: 'Notes' });
  const name: string | null = await dialogs.prompt('Name?', { defaultText: 'x' });
  const when: Date | null = await dialogs.pickDate({ mode: 'date', min: new Date() });
  lines.push(String(ok), name ?? '', when ? when.toISOString() : 'cancelled');

  lines.push((await device.info()).platform, (await appVersion.versionNumber()) ?? '?');
  statusBar.on('tap', () => lines.push('tap'));
  await statusBar.setStyle('lightContent');
  keyboard.on('show', ({ height }) => lines.push(String(height)));
  await keyboard.disableScroll(true);
  await launchScreen.hide();
  await transitions.slide({ direction: 'left', duration: 300, href: 'b.html' });
  await transitions.flip({ direction: 'up', hold: true });
  await transitions.executePending();
  lifecycle.on('pause', () => log.log('pausing'));
  await lifecycle.ready();
  onOpenURL((url: string) => lines.push(url));
  const services = await nativeServices();
  lines.push(Object.keys(services).join());
  lines.push(String(await call<number>('NativeStorage', 'getInt', ['launches'])));
  return lines;
}
