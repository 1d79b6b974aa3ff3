// The application's page. Every service is a namespace of the tanwick package whose calls
// answer with promises and fail with a TanwickError; the native side answers once
// lifecycle.ready() has resolved.
import { files, lifecycle, notifications } from 'tanwick';

function element(id: string): HTMLElement {
  const found = document.getElementById(id);
  if (!found) throw new Error(`#${id} is missing from index.html`);
  return found;
}

function show(text: string, state: 'ready' | 'failed'): void {
  const status = element('status');
  status.textContent = text;
  status.className = state;
}

function reason(error: unknown): string {
  return error instanceof Error ? `${error.name}: ${error.message}` : String(error);
}

// The application's starts, counted in a file of its documents folder.
async function countStart(): Promise<number> {
  const path = 'starts.txt';
  const before = (await files.exists(path)) ? Number(await files.readText(path)) || 0 : 0;
  await files.write(path, String(before + 1));
  return before + 1;
}

async function remindInAMinute(): Promise<void> {
  const permitted = await notifications.schedule({
    id: 1,
    title: 'Reminder',
    text: 'A minute has passed.',
    trigger: { in: 1, unit: 'minute' },
  });
  show(permitted ? 'a reminder comes in a minute' : 'notifications are not permitted', permitted ? 'ready' : 'failed');
}

async function start(): Promise<void> {
  await lifecycle.ready();
  const starts = await countStart();
  show(`ready: started ${starts} ${starts === 1 ? 'time' : 'times'}`, 'ready');
  console.log(`ready: the files service counted ${starts} ${starts === 1 ? 'start' : 'starts'}`);
  notifications.on('click', (event) => show(`the reminder ${event.notification?.id} was clicked`, 'ready'));
  element('remind').addEventListener('click', () => {
    remindInAMinute().catch((error: unknown) => show(reason(error), 'failed'));
  });
}

start().catch((error: unknown) => {
  show(reason(error), 'failed');
  console.error(`failed: ${reason(error)}`);
});
