// The notes themselves: each note a JSON file under documents/notes, the list of ids an
// item of the key-value store, a reminder a local notification, the count on the badge.
import { badge, dialogs, files, notifications, storage, TanwickError } from 'tanwick';

export interface Note {
  id: number;
  title: string;
  text: string;
  created: string;
}

const FOLDER = 'notes';
const IDS = 'notes.ids';

function pathOf(id: number): string {
  return `${FOLDER}/${id}.json`;
}

export async function noteIds(): Promise<number[]> {
  return (await storage.getItem<number[]>(IDS)) ?? [];
}

export async function saveNote(title: string, text: string, remindInMinutes: number): Promise<Note> {
  await files.makeFolder(FOLDER);
  const ids = await noteIds();
  const id = ids.length === 0 ? 1 : Math.max(...ids) + 1;
  const note: Note = { id, title, text, created: new Date().toISOString() };
  await files.write(pathOf(id), JSON.stringify(note));
  await storage.setItem(IDS, [...ids, id]);
  if (remindInMinutes > 0) {
    await notifications.schedule({
      id, title, text, actionGroupId: 'note',
      trigger: { at: new Date(Date.now() + remindInMinutes * 60_000) },
    });
  }
  await badge.set(ids.length + 1);
  return note;
}

export async function readNote(id: number): Promise<Note | null> {
  try {
    return JSON.parse(await files.readText(pathOf(id))) as Note;
  } catch (error) {
    if (error instanceof TanwickError && error.name === 'NOT_FOUND_ERR') return null;
    throw error;
  }
}

export async function appendLine(id: number, line: string): Promise<void> {
  const note = await readNote(id);
  if (!note) return;
  await files.write(pathOf(id), JSON.stringify({ ...note, text: `${note.text}\n${line}` }));
}

export async function deleteNote(id: number, ask: boolean): Promise<boolean> {
  if (ask && !(await dialogs.confirm('Delete this note?', { title: 'Notes' }))) return false;
  await files.remove(pathOf(id));
  await storage.setItem(IDS, (await noteIds()).filter((other) => other !== id));
  await notifications.cancel(id);
  await badge.decrease();
  return true;
}

// The buttons of a reminder: done, or a text field to add to the note.
export async function registerReminderActions(): Promise<void> {
  await notifications.addActions('note', [
    { id: 'done', title: 'Done', ui: 'decline' },
    { id: 'append', type: 'input', title: 'Add a line', emptyText: 'More to remember' },
  ]);
}
