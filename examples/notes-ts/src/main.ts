// Tanwick Notes: notes kept as files, reminders as local notifications, the count on the
// badge. At start it walks through every namespace of the page API (tour.ts) and shows
// what each did; the title then reads "notes done".
import { lifecycle, notifications } from 'tanwick';
import { appendLine, deleteNote, noteIds, readNote, saveNote, type Note } from './notes';
import { runTour } from './tour';

function element<T extends HTMLElement>(id: string): T {
  const found = document.getElementById(id);
  if (!found) throw new Error(`#${id} is missing`);
  return found as T;
}

function showNote(note: Note): void {
  const item = document.createElement('li');
  item.textContent = `${note.title}: ${note.text} `;
  const remove = document.createElement('button');
  remove.textContent = 'Delete';
  remove.addEventListener('click', async () => {
    if (await deleteNote(note.id, true)) item.remove();
  });
  item.appendChild(remove);
  element('notes').appendChild(item);
}

async function showNotes(): Promise<void> {
  for (const id of await noteIds()) {
    const note = await readNote(id);
    if (note) showNote(note);
  }
}

function showStep(namespace: string, ok: boolean, text: string): void {
  const item = document.createElement('li');
  item.className = ok ? 'ok' : 'failed';
  item.textContent = `${namespace}: ${text}`;
  element('tour').appendChild(item);
}

async function start(): Promise<void> {
  await lifecycle.ready();
  element<HTMLFormElement>('editor').addEventListener('submit', async (event) => {
    event.preventDefault();
    const minutes = Number(element<HTMLInputElement>('minutes').value) || 0;
    showNote(await saveNote(element<HTMLInputElement>('title').value, element<HTMLTextAreaElement>('text').value, minutes));
  });
  // A reminder's text field adds its line to the note.
  notifications.on('append', (event) => {
    if (event.notification && event.text) void appendLine(event.notification.id, event.text);
  });
  notifications.on('click', (event) => {
    if (event.notification) element('status').textContent = `reminder: ${event.notification.title}`;
  });
  const passed = await runTour(showStep);
  await showNotes();
  element('status').textContent = `${passed} namespaces went through`;
  document.title = 'notes done';
}

start().catch((error: unknown) => {
  element('status').textContent = String(error);
  document.title = 'notes failed';
});
