// Types of the tanwick page API: one namespace per native service of a Tanwick program.
// Every function that talks to the native side returns a promise; a failure rejects with a
// TanwickError. The page must include tanwick.js (the bridge) before the API is used.

// ---------------------------------------------------------------------------------------
// Errors

/** Stable names of the failures the API reports. */
export type TanwickErrorName =
  | 'SERVICE_NOT_MAPPED' | 'SERVICE_NOT_AVAILABLE' | 'UNKNOWN_ACTION' | 'NATIVE_ERROR'
  | FileErrorName | StorageErrorName | MediaErrorName | CaptureErrorName | TransitionErrorName;

/** The W3C file error names the File service answers with (codes 1 to 12). */
export type FileErrorName =
  | 'NOT_FOUND_ERR' | 'SECURITY_ERR' | 'ABORT_ERR' | 'NOT_READABLE_ERR' | 'ENCODING_ERR'
  | 'NO_MODIFICATION_ALLOWED_ERR' | 'INVALID_STATE_ERR' | 'SYNTAX_ERR' | 'INVALID_MODIFICATION_ERR'
  | 'QUOTA_EXCEEDED_ERR' | 'TYPE_MISMATCH_ERR' | 'PATH_EXISTS_ERR';
/** Failures of the key-value store: a write not flushed to disk, no item under the key, no key. */
export type StorageErrorName = 'WRITE_FAILED' | 'ITEM_NOT_FOUND' | 'NULL_REFERENCE';
/** Media error codes 0 to 4 by name. */
export type MediaErrorName =
  | 'MEDIA_ERR_NOT_READY' | 'MEDIA_ERR_ABORTED' | 'MEDIA_ERR_NETWORK' | 'MEDIA_ERR_DECODE' | 'MEDIA_ERR_NONE_SUPPORTED';
/** Capture error codes 0 to 4 and 20 by name. */
export type CaptureErrorName =
  | 'CAPTURE_INTERNAL_ERR' | 'CAPTURE_APPLICATION_BUSY' | 'CAPTURE_INVALID_ARGUMENT' | 'CAPTURE_NO_MEDIA_FILES'
  | 'CAPTURE_PERMISSION_DENIED' | 'CAPTURE_NOT_SUPPORTED';
/** A transition's direction or href that the service refuses. */
export type TransitionErrorName = 'INVALID_DIRECTION' | 'INVALID_HREF';

/**
 * Every rejection of the API. `name` is stable (compare it, not the message); `code` is
 * the service's number for the failure (the file error code, the media or capture code),
 * 0 where the service has none; `detail` is what the native side answered.
 */
export class TanwickError extends Error {
  /** The stable name of the failure, e.g. NOT_FOUND_ERR. */
  name: TanwickErrorName;
  /** The native service the call went to, e.g. "File". */
  service: string;
  /** The native action, e.g. "readAsText". */
  action: string;
  /** The service's number for the failure, 0 where it has none. */
  code: number;
  /** The native side's answer as it came. */
  detail?: unknown;
  constructor(service: string, action: string, name: TanwickErrorName, code: number, message: string, detail?: unknown);
}

// ---------------------------------------------------------------------------------------
// Events

/** Removes the listener that `on` added. */
export type Unsubscribe = () => void;

/** The subscription functions every namespace with events has. */
export interface Events<Map> {
  /**
   * Calls `listener` for each event `name`. Events of a name that arrived before its first
   * listener are kept and given to that listener (on a later microtask).
   * @returns the function that unsubscribes
   */
  on<K extends keyof Map & string>(name: K, listener: (event: Map[K]) => void): Unsubscribe;
  /** The events `name` as an async iterator; breaking out of `for await` unsubscribes. */
  events<K extends keyof Map & string>(name: K): AsyncIterableIterator<Map[K]>;
  /** The next event `name`. */
  once<K extends keyof Map & string>(name: K): Promise<Map[K]>;
}

// ---------------------------------------------------------------------------------------
// Native services

/** A mapped service as the program describes it. */
export interface NativeService {
  /** The plug-in class config.xml maps the service to. */
  className: string;
  /** Its actions, or null when the program has no such class. */
  actions: string[] | null;
}

/** The services config.xml maps, by lower-cased name, as the program tells the page. */
export function nativeServices(): Promise<Record<string, NativeService>>;

/**
 * Calls any native action, checked like the API's own calls: a service that is not mapped
 * or an action that does not exist rejects at once with a TanwickError that names the fix.
 * @param mapError turns an error answer into the TanwickError to reject with
 */
export function call<T = unknown>(service: string, action: string, args?: unknown[],
                                  mapError?: (detail: unknown) => TanwickError): Promise<T>;

// ---------------------------------------------------------------------------------------
// files

/** The roots a path may be relative to (filesystems of the File service). */
export type FileRoot =
  | 'documents' | 'documents-nosync' | 'library' | 'library-nosync' | 'cache' | 'temporary' | 'persistent'
  | 'bundle' | 'root' | (string & {});

/** Where a path is: relative to `root` ("documents" when not given). */
export interface RootOptions {
  /** The root a relative path starts from; a twkfile:// or file:// URL ignores it. */
  root?: FileRoot;
}

/** A byte range: `start` is the first byte, `end` the one after the last (-1: to the end). */
export interface RangeOptions extends RootOptions {
  start?: number;
  end?: number;
}

/** A file or folder. */
export interface Entry {
  /** The last component of its path ("" for a root). */
  name: string;
  /** Its path inside its root, beginning with "/" (folders end with "/"). */
  path: string;
  /** The root (filesystem) it belongs to. */
  root: string;
  isFile: boolean;
  isDirectory: boolean;
  /** Its twkfile:// URL, usable in <img>, <audio> and as a path of this API. */
  url: string;
  /** The file:// URL of its place on disk. */
  nativeURL: string;
}

/** What files.stat tells. */
export interface FileStat {
  name: string;
  path: string;
  /** Its MIME type. */
  type: string;
  /** Its size in bytes (0 for a folder). */
  size: number;
  /** When it was last changed, or null when the system does not say. */
  modified: Date | null;
  isFile: boolean;
  isDirectory: boolean;
  url: string;
}

/** What files.write takes. */
export type FileData = string | ArrayBuffer | ArrayBufferView | Blob;

export interface WriteOptions extends RootOptions {
  /** Where the data goes; everything after it is cut off first (default 0). */
  position?: number;
}

export interface EntryOptions extends RootOptions {
  /** Create it when it does not exist. */
  create?: boolean;
  /** With create: fail with PATH_EXISTS_ERR when it exists. */
  exclusive?: boolean;
  /** A folder is wanted, not a file. */
  directory?: boolean;
}

export interface FolderOptions extends RootOptions {
  /** Create the missing folders on the way (default true). */
  recursive?: boolean;
  /** Fail with PATH_EXISTS_ERR when the last folder exists. */
  exclusive?: boolean;
}

export interface TransferOptions extends RootOptions {
  /** The root of the destination (default: the source's `root`). */
  toRoot?: FileRoot;
}

/** The folders on disk of the application's container, as file:// URLs. */
export interface ContainerFolders {
  applicationDirectory?: string;
  applicationStorageDirectory?: string;
  dataDirectory?: string;
  syncedDataDirectory?: string;
  documentsDirectory?: string;
  cacheDirectory?: string;
  tempDirectory?: string;
}

/**
 * The File service. A path is relative to a root (`documents` unless `root` says
 * otherwise) or a twkfile:// or file:// URL. Failures reject with the W3C file error names
 * (NOT_FOUND_ERR, PATH_EXISTS_ERR, ...).
 */
export const files: {
  /** The twkfile:// URL of a path, for <img> and <audio>; a URL is given back as it is. */
  url(path: string, options?: RootOptions): string;
  /** The file's text (UTF-8). */
  readText(path: string, options?: RangeOptions): Promise<string>;
  /** The file's bytes. */
  readBytes(path: string, options?: RangeOptions): Promise<Uint8Array>;
  /** The file as a data: URL with its MIME type. */
  readDataURL(path: string, options?: RangeOptions): Promise<string>;
  /** Writes text (as UTF-8) or bytes at `position`, cutting off what followed; creates the file. Resolves with the bytes written. */
  write(path: string, data: FileData, options?: WriteOptions): Promise<number>;
  /** Writes after the file's end; creates the file. Resolves with the bytes written. */
  append(path: string, data: FileData, options?: RootOptions): Promise<number>;
  /** Cuts the file to `length` bytes; resolves with its new length. */
  truncate(path: string, length: number, options?: RootOptions): Promise<number>;
  /** The entries of a folder (its root without a path), in the order of the disk. */
  list(path?: string, options?: RootOptions): Promise<Entry[]>;
  /** Makes a folder, and by default the missing ones on the way. */
  makeFolder(path: string, options?: FolderOptions): Promise<Entry>;
  /** The entry of a file (or a folder with `directory`), made when `create` is set. */
  getEntry(path: string, options?: EntryOptions): Promise<Entry>;
  /** The entry of what is at a path or URL. */
  resolve(path: string, options?: RootOptions): Promise<Entry>;
  /** Size, type and modification time of a file or folder. */
  stat(path: string, options?: RootOptions): Promise<FileStat>;
  /** Whether something is at the path. */
  exists(path: string, options?: RootOptions): Promise<boolean>;
  /** The folder that holds it (a root is its own parent). */
  parent(path: string, options?: RootOptions): Promise<Entry>;
  /** Copies a file or folder to a new path (folder and name). */
  copy(from: string, to: string, options?: TransferOptions): Promise<Entry>;
  /** Moves a file or folder to a new path (folder and name). */
  move(from: string, to: string, options?: TransferOptions): Promise<Entry>;
  /** Removes a file or an empty folder; with `recursive`, a folder with all it holds. Roots cannot be removed. */
  remove(path: string, options?: RootOptions & { recursive?: boolean }): Promise<void>;
  /** Keeps it out of backups (or takes it back in with false). */
  excludeFromBackup(path: string, exclude?: boolean, options?: RootOptions): Promise<void>;
  /** The path on disk. */
  diskPath(path: string, options?: RootOptions): Promise<string>;
  /** The root folder of every registered filesystem. */
  roots(): Promise<Entry[]>;
  /** The folders of the application's container on disk. */
  folders(): Promise<ContainerFolders>;
  /** Free bytes on the disk of the documents folder. */
  freeSpace(): Promise<number>;
};

// ---------------------------------------------------------------------------------------
// storage

/** A value an item may hold: anything JSON can. */
export type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

/**
 * The NativeStorage key-value store, kept across restarts. Typed values (booleans,
 * integers, doubles, texts) and items (JSON values). Failures: WRITE_FAILED, NULL_REFERENCE.
 */
export const storage: {
  /** Stores by the value's type: boolean, integer, other number, text, or an item (JSON). Resolves with what was stored. */
  set<T extends JsonValue>(key: string, value: T): Promise<T>;
  setBoolean(key: string, value: boolean): Promise<boolean>;
  /** Stores the integer part. */
  setInt(key: string, value: number): Promise<number>;
  setDouble(key: string, value: number): Promise<number>;
  setString(key: string, value: string): Promise<string>;
  /** Stores any JSON value as an item. */
  setItem<T extends JsonValue>(key: string, value: T): Promise<T>;
  /** false when nothing is stored. */
  getBoolean(key: string): Promise<boolean>;
  /** 0 when nothing is stored. */
  getInt(key: string): Promise<number>;
  /** 0 when nothing is stored. */
  getDouble(key: string): Promise<number>;
  /** null when nothing is stored. */
  getString(key: string): Promise<string | null>;
  /** The item, or null when none is stored under the key. */
  getItem<T extends JsonValue = JsonValue>(key: string): Promise<T | null>;
  remove(key: string): Promise<void>;
  /** Removes the application's own values. */
  clear(): Promise<void>;
  /** Every key of the store (the system's own among them). */
  keys(): Promise<string[]>;
  /** From now on every call of this page uses the application-group suite `name`. */
  useSuite(name: string): Promise<void>;
};

// ---------------------------------------------------------------------------------------
// notifications and badge

/** Calendar units of repetition and delays. */
export type TimeUnit = 'second' | 'minute' | 'hour' | 'day' | 'week' | 'month' | 'quarter' | 'year';

/** Date components a repeating notification matches (weekday: Monday is 1, Sunday 7). */
export interface DateMatch {
  minute?: number; hour?: number; day?: number; weekday?: number; weekdayOrdinal?: number;
  week?: number; weekOfMonth?: number; month?: number; quarter?: number; year?: number;
}

/** When a notification fires: at a date, after a delay, every unit or interval, or at a region. */
export type Trigger =
  | { type?: 'calendar'; at: Date | number; every?: TimeUnit }
  | { type?: 'calendar'; in: number; unit: TimeUnit }
  | { type?: 'calendar'; every: TimeUnit | DateMatch; at?: Date | number }
  | { type?: 'calendar'; every: number; unit: TimeUnit }
  | { type: 'location'; center: [latitude: number, longitude: number]; radius: number;
      notifyOnEntry?: boolean; notifyOnExit?: boolean; single?: boolean };

/** A button, or a text field with `type: 'input'`, on a notification. */
export interface NotificationAction {
  /** Reported back as the event name when picked. */
  id: string;
  title: string;
  type?: 'button' | 'input';
  /** Bring the application to the front. */
  launch?: boolean;
  /** 'decline' marks it destructive. */
  ui?: 'decline';
  needsAuth?: boolean;
  /** The send button of a text field ("Submit"). */
  submitTitle?: string;
  /** The text field's placeholder. */
  emptyText?: string;
}

/** A local notification. Every key is stored with it and given back by the queries. */
export interface NotificationOptions {
  id: number;
  /** A second line (after a line feed) is shown as the subtitle. */
  title?: string;
  text?: string;
  badge?: number;
  /** true: the default sound; a "file://" path in www or a "res://" resource. */
  sound?: boolean | string;
  /** Banner even while the application is in front when 1 or more. */
  priority?: number;
  silent?: boolean;
  /** Paths of files to attach ("file://", "res://", "base64:name//data"). */
  attachments?: string[];
  actions?: NotificationAction[];
  /** A category registered with addActions. */
  actionGroupId?: string;
  trigger?: Trigger;
  [key: string]: unknown;
}

/** A stored notification, its trigger date as a Date. */
export type StoredNotification = NotificationOptions & { trigger?: Trigger & { at?: Date } };

/** An event of a notification. */
export interface NotificationEvent {
  /** The event's name: add, trigger, click, clear, cancel, update, clearall, cancelall, or an action's id. */
  type: string;
  /** The notification, or null for clearall and cancelall. */
  notification: StoredNotification | null;
  /** Whether the application was in front. */
  foreground: boolean;
  /** 1 when the event waited for the page to be ready. */
  queued: number;
  /** The typed text of a text-field action. */
  text?: string;
}

/** The click that started the application. */
export interface LaunchDetails {
  id: number;
  action: string;
}

/** The events of notifications; "*" is every event. */
export interface NotificationEventMap {
  add: NotificationEvent; trigger: NotificationEvent; click: NotificationEvent; clear: NotificationEvent;
  cancel: NotificationEvent; update: NotificationEvent; clearall: NotificationEvent; cancelall: NotificationEvent;
  launch: LaunchDetails & { type: 'launch' };
  '*': NotificationEvent;
}

/**
 * The subscriptions of notifications: the named events, and any action's id (the event a
 * picked action gives). Events of a name that arrived before its first listener are kept
 * and given to it.
 */
export interface NotificationEvents {
  on<K extends keyof NotificationEventMap>(name: K, listener: (event: NotificationEventMap[K]) => void): Unsubscribe;
  on(action: string, listener: (event: NotificationEvent) => void): Unsubscribe;
  events<K extends keyof NotificationEventMap>(name: K): AsyncIterableIterator<NotificationEventMap[K]>;
  events(action: string): AsyncIterableIterator<NotificationEvent>;
  once<K extends keyof NotificationEventMap>(name: K): Promise<NotificationEventMap[K]>;
  once(action: string): Promise<NotificationEvent>;
}

/** The number on the application (shown in the window title as "Name (N)"). */
export interface Badge {
  set(number: number): Promise<number>;
  get(): Promise<number>;
  /** Adds `by` (1); resolves with the new number. */
  increase(by?: number): Promise<number>;
  /** Subtracts `by` (1), not below 0; resolves with the new number. */
  decrease(by?: number): Promise<number>;
  clear(): Promise<number>;
  hasPermission(): Promise<boolean>;
  requestPermission(): Promise<boolean>;
  /** Stores the page's own badge settings (e.g. whether to clear it itself); the native side keeps them as they are. */
  configure(configuration: { [key: string]: JsonValue }): Promise<void>;
  /** The stored settings, or null. */
  configuration(): Promise<{ [key: string]: JsonValue } | null>;
}

export const badge: Badge;

/**
 * Local notifications. Subscribing (`on`, `events`, `once`) tells the native side the page
 * is ready: events it held arrive then. A click on an action button gives "clear" and
 * then the action's event.
 */
export const notifications: NotificationEvents & {
  hasPermission(): Promise<boolean>;
  requestPermission(): Promise<boolean>;
  /** Schedules them; resolves with whether notifications are permitted. */
  schedule(options: NotificationOptions | NotificationOptions[]): Promise<boolean>;
  /** Changes stored notifications (by id); keys not given keep their values. */
  update(options: Partial<NotificationOptions> & { id: number } | Array<Partial<NotificationOptions> & { id: number }>): Promise<boolean>;
  /** Removes them, scheduled or shown. */
  cancel(ids: number | number[]): Promise<void>;
  cancelAll(): Promise<void>;
  /** Removes them from the notification list; repeating ones stay scheduled. */
  clear(ids: number | number[]): Promise<void>;
  clearAll(): Promise<void>;
  ids(options?: { type?: 'scheduled' | 'triggered' }): Promise<number[]>;
  getAll(options?: { type?: 'scheduled' | 'triggered'; ids?: number[] }): Promise<StoredNotification[]>;
  /** The stored notification, or null. */
  get(id: number): Promise<StoredNotification | null>;
  type(id: number): Promise<'scheduled' | 'triggered' | 'unknown'>;
  /** Registers a category: the buttons of notifications whose actionGroupId names it. */
  addActions(groupId: string, actions: NotificationAction[]): Promise<void>;
  /** The click that started the application, or null (known once the page subscribed). */
  readonly launchDetails: LaunchDetails | null;
  badge: Badge;
};

// ---------------------------------------------------------------------------------------
// media

export type MediaState = 'none' | 'starting' | 'running' | 'paused' | 'stopped';

export interface MediaEventMap {
  state: MediaState;
  starting: MediaState;
  running: MediaState;
  paused: MediaState;
  stopped: MediaState;
  /** Seconds; -1 for a stream of unknown length. */
  duration: number;
  /** Seconds. */
  position: number;
  error: TanwickError;
}

/** What sounds and recorders share. */
export interface MediaObject {
  /** The media id the native side knows it by. */
  readonly id: string;
  readonly src: string;
  /** The last state the native side reported. */
  readonly state: MediaState;
  on<K extends keyof MediaEventMap>(name: K, listener: (event: MediaEventMap[K]) => void): Unsubscribe;
  events<K extends keyof MediaEventMap>(name: K): AsyncIterableIterator<MediaEventMap[K]>;
  /** The next event `name`. */
  once<K extends keyof MediaEventMap>(name: K): Promise<MediaEventMap[K]>;
  /**
   * Stops it and lets the native side forget it. A wait for its end (`stop`, `ended`) is
   * over; a wait for any other state rejects with MEDIA_ERR_ABORTED. A later start makes
   * it anew.
   */
  release(): Promise<void>;
}

export interface PlayOptions {
  /** How often it plays; 0 without end (files only). */
  loops?: number;
  /** Keep playing with the screen locked (default true). */
  playWhenLocked?: boolean;
}

/** A sound: a file of www, documents://name, a twkfile:// URL or an http(s) stream. */
export interface Sound extends MediaObject {
  /** The duration in seconds, once reported. */
  readonly duration?: number;
  /** Resolves once the source is resolved (and a stream is set up). */
  load(): Promise<void>;
  /** Resolves when playing has started; a media error rejects. */
  play(options?: PlayOptions): Promise<void>;
  /** Resolves when paused; at once when it is not playing or starting. */
  pause(): Promise<void>;
  /** Resolves when stopped (at position 0); at once when it is not playing, paused or starting. */
  stop(): Promise<void>;
  /** Resolves when it has played to its end or was stopped. */
  ended(): Promise<void>;
  seek(seconds: number): Promise<void>;
  /** 0 to 1. */
  setVolume(volume: number): Promise<void>;
  setRate(rate: number): Promise<void>;
  /** Seconds; -1 while it does not play. */
  position(): Promise<number>;
}

/** A recording into a .wav or .m4a file (documents://name, a twkfile:// URL, or a name in the temporary folder). */
export interface Recorder extends MediaObject {
  /** Resolves when recording has started (after the microphone permission). */
  start(): Promise<void>;
  /** Resolves when paused; at once when nothing is being recorded. */
  pause(): Promise<void>;
  /** Resolves when recording again; rejects with MEDIA_ERR_NOT_READY when nothing was started. */
  resume(): Promise<void>;
  /** Resolves when the file is finished; at once when nothing is being recorded. */
  stop(): Promise<void>;
  /** The input level from 0 to 1. */
  amplitude(): Promise<number>;
}

/** The Media service: sounds and recordings, their statuses on one channel for the page. */
export const media: {
  sound(src: string): Sound;
  recorder(src: string): Recorder;
  Sound: new (src: string) => Sound;
  Recorder: new (src: string) => Recorder;
};

// ---------------------------------------------------------------------------------------
// capture

/** A captured or described file. */
export interface MediaFile {
  name: string;
  /** Its path on disk. */
  path: string;
  /** Its twkfile:// URL, or null when no filesystem holds it. */
  url: string | null;
  type: string | null;
  size: number;
  modified: Date | null;
}

/** What a media file holds (zeros where it does not apply). */
export interface FormatData {
  codecs: string | null;
  bitrate: number;
  height: number;
  width: number;
  /** Seconds. */
  duration: number;
}

export interface CaptureMode {
  type: string;
  height: number;
  width: number;
}

export interface CaptureModes {
  image: CaptureMode[] | null;
  video: CaptureMode[] | null;
  audio: CaptureMode[] | null;
}

/** The Capture service. A cancelled capture rejects with CAPTURE_NO_MEDIA_FILES. */
export const capture: {
  /** A photo from the camera screen, saved in the temporary folder. */
  photo(options?: Record<string, never>): Promise<MediaFile>;
  /** A movie of at most `duration` seconds. */
  video(options?: { duration?: number }): Promise<MediaFile>;
  /** An audio clip from the recorder screen, of at most `duration` seconds (0: no limit). */
  audio(options?: { duration?: number }): Promise<MediaFile>;
  /** What a file holds; the type is looked up from its name when not given. */
  formatData(file: string | MediaFile, type?: string): Promise<FormatData>;
  supportedModes(): Promise<CaptureModes>;
};

// ---------------------------------------------------------------------------------------
// dialogs

export interface DialogOptions {
  title?: string;
}

export interface DatePickerOptions {
  /** 'datetime' by default. */
  mode?: 'date' | 'time' | 'datetime';
  /** The date shown first. */
  date?: Date;
  /** The earliest date that may be chosen. */
  min?: Date;
  /** The latest date that may be chosen. */
  max?: Date;
  /** Dates before now may be chosen (default true). */
  allowPast?: boolean;
  /** Dates after now may be chosen (default true). */
  allowFuture?: boolean;
  minuteInterval?: number;
  /** A locale identifier, e.g. "en_GB". */
  locale?: string;
  doneLabel?: string;
  cancelLabel?: string;
  /** "#RRGGBB". */
  doneColor?: string;
  cancelColor?: string;
}

/** Native dialogs (the Notification service) and the date picker (DatePicker). */
export const dialogs: {
  /** Resolves when its button was pressed. */
  alert(message: string, options?: DialogOptions & { button?: string }): Promise<void>;
  /** true when the first button (OK) was pressed. */
  confirm(message: string, options?: DialogOptions & { buttons?: string[] }): Promise<boolean>;
  /** The position of the pressed button, counted from 0. */
  choose(message: string, buttons: string[], options?: DialogOptions): Promise<number>;
  /** The text when the first button (OK) was pressed, null for any other. */
  prompt(message: string, options?: DialogOptions & { buttons?: string[]; defaultText?: string }): Promise<string | null>;
  /** Beeps `times` times (1). */
  beep(times?: number): Promise<void>;
  /** The chosen date, or null when cancelled. */
  pickDate(options?: DatePickerOptions): Promise<Date | null>;
};

// ---------------------------------------------------------------------------------------
// device and appVersion

export interface DeviceInfo {
  manufacturer: string;
  model: string;
  platform: string;
  version: string;
  /** The installation's identifier, kept across restarts. */
  uuid: string;
  /** The runtime's version. */
  tanwick: string;
  isVirtual: boolean;
}

export const device: {
  info(): Promise<DeviceInfo>;
};

/** The application's names and versions from its Info.plist; null where a key is missing. */
export const appVersion: {
  name(): Promise<string | null>;
  packageName(): Promise<string | null>;
  versionNumber(): Promise<string | null>;
  versionCode(): Promise<string | null>;
};

// ---------------------------------------------------------------------------------------
// statusBar, keyboard, launchScreen

export interface StatusBarEventMap {
  visibilitychange: { visible: boolean };
  tap: { type: 'tap' };
  error: TanwickError;
}

/** The strip at the top of the window. Its first call or subscription registers its events. */
export const statusBar: Events<StatusBarEventMap> & {
  /** Whether the page extends under the status bar (true) or starts below it. */
  overlaysWebView(overlays: boolean): Promise<void>;
  setStyle(style: 'default' | 'lightContent' | 'blackTranslucent' | 'blackOpaque'): Promise<void>;
  /** "#RRGGBB" or a colour name (red, blue, ...). */
  setBackgroundColor(colour: string): Promise<void>;
  hide(): Promise<void>;
  show(): Promise<void>;
  /** null until the first visibility event. */
  readonly isVisible: boolean | null;
};

export interface KeyboardEventMap {
  /** The keyboard's height in the page's pixels. */
  show: { height: number };
  hide: Record<string, never>;
}

export const keyboard: Events<KeyboardEventMap> & {
  close(): Promise<void>;
  /** While disabled the page stays at the top. */
  disableScroll(disable?: boolean): Promise<void>;
  hideAccessoryBar(hide?: boolean): Promise<void>;
  readonly isVisible: boolean;
};

export const launchScreen: {
  show(): Promise<void>;
  hide(): Promise<void>;
};

// ---------------------------------------------------------------------------------------
// transitions

export interface TransitionOptions {
  /** Milliseconds. */
  duration?: number;
  /** Milliseconds to wait first. */
  delay?: number;
  /** Hold it back until transitions.executePending(). */
  hold?: boolean;
  /** A page ("b.html?x=1"), a place on this page ("#top"), or nothing (stay). */
  href?: string | null;
}

export interface SlideOptions extends TransitionOptions {
  direction?: 'left' | 'right' | 'up' | 'down';
  /** The page underneath moves this many times slower (1: no dimming). */
  slowdownFactor?: number;
  /** The new page fades in from this distance instead of sliding across. */
  slidePixels?: number;
  /** A header of this height stays in place. */
  fixedPixelsTop?: number;
  /** A footer of this height stays in place. */
  fixedPixelsBottom?: number;
}

export interface FlipOptions extends TransitionOptions {
  direction?: 'left' | 'right' | 'up' | 'down';
  /** "#RRGGBB" behind the flipping page. */
  backgroundColor?: string;
}

export interface DrawerOptions extends TransitionOptions {
  action?: 'open' | 'close';
  origin?: 'left' | 'right';
}

export interface CurlOptions extends TransitionOptions {
  direction?: 'up' | 'down';
}

/**
 * Native animations between pages. Each resolves when its animation has finished; one
 * to another page is answered on that page, so its promise here does not settle.
 */
export const transitions: {
  slide(options?: SlideOptions): Promise<void>;
  flip(options?: FlipOptions): Promise<void>;
  drawer(options?: DrawerOptions): Promise<void>;
  fade(options?: TransitionOptions): Promise<void>;
  curl(options?: CurlOptions): Promise<void>;
  /**
   * Runs the transition held back with `hold` (on this page or the one before); resolves
   * when it has finished. With nothing held back the native side does not answer, and the
   * promise does not settle.
   */
  executePending(): Promise<void>;
  cancelPending(): Promise<void>;
};

// ---------------------------------------------------------------------------------------
// life cycle, opened URLs, console

export interface LifecycleEventMap {
  /** The native side is reachable and the document parsed. */
  deviceready: { type: 'deviceready' };
  /** The application goes to the background; listeners run before it is suspended. */
  pause: { type: 'pause' };
  resume: { type: 'resume' };
  /** The application is about to lose the focus. */
  resign: { type: 'resign' };
  active: { type: 'active' };
}

export const lifecycle: Events<LifecycleEventMap> & {
  /** Resolves once "deviceready" has happened. */
  ready(): Promise<void>;
};

/** Calls `listener` with each URL the application is asked to open, also those that came before it. */
export function onOpenURL(listener: (url: string) => void): Unsubscribe;

/** Lines in the system log (the Console service): values joined by spaces, objects as JSON. */
declare const nativeConsole: {
  log(...values: unknown[]): void;
  info(...values: unknown[]): void;
  warn(...values: unknown[]): void;
  error(...values: unknown[]): void;
  debug(...values: unknown[]): void;
};
export { nativeConsole as console };
