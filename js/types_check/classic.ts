// The classic script's global as a page without modules uses it.
/// <reference path="../types/classic.d.ts" />
export async function classicPage(): Promise<string> {
  const text: string = await window.tanwick.files.readText('a.txt');
  tanwick.exec((answer) => window.tanwick.console.log(answer), null, 'NativeStorage', 'keys', []);
  const raw = await tanwick.exec.promise('Device', 'getDeviceInfo');
  return `${text} ${JSON.stringify(raw)} ${await tanwick.storage.getInt('n')}`;
}
