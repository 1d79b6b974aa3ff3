// media: sounds and recordings of the Media service. Every status message of every media
// arrives on one channel, which the library opens once for the page and hands out by
// media id.

import { bridge, callMapped, nothing, send, shared, subscribe, TanwickError } from './core.js';
import { EventHub } from './events.js';

const SERVICE = 'Media';
const MODULE = 'tanwick-plugin-media.Media';

const MEDIA_ERRORS = {
  0: ['MEDIA_ERR_NOT_READY', 'the stream is not ready'],
  1: ['MEDIA_ERR_ABORTED', 'the request was aborted'],
  2: ['MEDIA_ERR_NETWORK', 'a network error stopped it'],
  3: ['MEDIA_ERR_DECODE', 'playing or recording ended unsuccessfully'],
  4: ['MEDIA_ERR_NONE_SUPPORTED', 'the resource cannot be played'],
};

const STATES = { 1: 'starting', 2: 'running', 3: 'paused', 4: 'stopped' };
const STATUS_STATE = 1;
const STATUS_DURATION = 2;
const STATUS_POSITION = 3;
const STATUS_ERROR = 9;

function mediaError(action, id, value) {
  const code = value && typeof value.code === 'number' ? value.code : 1;
  const known = MEDIA_ERRORS[code] || ['MEDIA_ERR_ABORTED', 'the request failed'];
  const said = value && value.message ? `: ${value.message.trim()}` : '';
  return new TanwickError(SERVICE, action, known[0], code, `media ${id}: ${known[1]}${said}`, value);
}

function registry() {
  return shared('media', () => ({ objects: new Map(), opened: false, count: 0 }));
}

function deliver(id, type, value) {
  const object = registry().objects.get(id);
  if (object) object.status(type, value);
}

// Before the channel is open the native side calls the media module's onStatus, with
// an error's value as JSON text.
function defineModule() {
  const tanwick = bridge();
  try {
    tanwick.require(MODULE);
  } catch (missing) {
    tanwick.define(MODULE, (require, exports) => {
      exports.onStatus = (id, type, value) => {
        deliver(String(id), type, type === STATUS_ERROR && typeof value === 'string' ? JSON.parse(value) : value);
      };
    });
  }
}

function openChannel() {
  const media = registry();
  if (media.opened) return;
  media.opened = true;
  defineModule();
  subscribe(SERVICE, 'messageChannel', [], (message) => {
    if (message && message.status) deliver(String(message.status.id), message.status.msgType, message.status.value);
  }, (error) => {
    for (const object of media.objects.values()) object.hub.emit('error', error);
  });
}

class MediaObject {
  constructor(src, prefix) {
    if (typeof src !== 'string' || src === '') throw new TypeError('media: the source must be a non-empty text');
    const media = registry();
    openChannel();
    media.count += 1;
    this.id = `${prefix}-${Date.now().toString(36)}-${media.count}`;
    this.src = src;
    this.state = 'none';
    this.hub = new EventHub();
    this.waiting = [];
    // Starts sent whose running (or error) status has not come yet: without one, a media
    // that never ran or has stopped has nothing for the native side to pause or stop, and
    // it would not answer.
    this.startsAwaited = 0;
    media.objects.set(this.id, this);
  }

  status(type, value) {
    if (type === STATUS_STATE) {
      this.state = STATES[value] || String(value);
      if (this.state === 'running') this.startsAwaited = Math.max(0, this.startsAwaited - 1);
      this.hub.emit('state', this.state);
      this.hub.emit(this.state, this.state);
    } else if (type === STATUS_DURATION) {
      this.duration = value;
      this.hub.emit('duration', value);
    } else if (type === STATUS_POSITION) {
      this.hub.emit('position', value);
    } else if (type === STATUS_ERROR) {
      // An error while a start is on its way is that start's answer; one that comes
      // while it plays leaves it as it was (a failed seek, a stream that plays on).
      this.startsAwaited = Math.max(0, this.startsAwaited - 1);
      const error = mediaError('status', this.id, value);
      this.hub.emit('error', error);
      const waiting = this.waiting;
      this.waiting = [];
      for (const wait of waiting) wait.reject(error);
      return;
    }
    this.waiting = this.waiting.filter((wait) => {
      if (type !== STATUS_STATE || this.state !== wait.state) return true;
      wait.resolve();
      return false;
    });
  }

  on(name, listener) { return this.hub.on(name, listener); }
  events(name) { return this.hub.events(name); }
  once(name) { return this.hub.once(name); }

  // Whether the native side holds something of this media that plays or records, or is
  // about to: otherwise it leaves a pause or a stop unanswered.
  isLive() {
    return this.startsAwaited > 0 || (this.state !== 'none' && this.state !== 'stopped');
  }

  // Sends an action without an answer and resolves when the media reaches `state`; an
  // error status rejects. A start brings a released media back to the channel: the
  // native side makes it anew.
  until(action, args, state, { starts = false } = {}) {
    if (starts) {
      registry().objects.set(this.id, this);
      this.startsAwaited += 1;
    }
    return new Promise((resolve, reject) => {
      this.waiting.push({ state, resolve, reject });
      send(SERVICE, action, [this.id, ...args]).catch((error) => {
        if (starts) this.startsAwaited = Math.max(0, this.startsAwaited - 1);
        this.waiting = this.waiting.filter((wait) => wait.resolve !== resolve);
        reject(error);
      });
    });
  }

  // A pause or stop of a media that is not live is done already.
  untilLive(action, state) {
    return this.isLive() ? this.until(action, [], state) : Promise.resolve();
  }

  // The native side stops the media and forgets it, and reports nothing more of it: a
  // wait for its end is over, a wait for anything else never will be.
  release() {
    registry().objects.delete(this.id);
    const waiting = this.waiting;
    this.waiting = [];
    this.startsAwaited = 0;
    if (this.state !== 'none') this.state = 'stopped';
    for (const wait of waiting) {
      if (wait.state === 'stopped') wait.resolve();
      else wait.reject(new TanwickError(SERVICE, 'release', 'MEDIA_ERR_ABORTED', 1, `media ${this.id}: it was released before it was ${wait.state}`));
    }
    return send(SERVICE, 'release', [this.id]);
  }
}

export class Sound extends MediaObject {
  constructor(src) {
    super(src, 'sound');
  }

  // Resolves once the source is known; its errors reject.
  load() {
    return callMapped(SERVICE, 'create', [this.id, this.src], nothing);
  }

  // Resolves when playing has started. loops: how often it plays (0 without end).
  play(options) {
    const native = {};
    if (options && options.loops !== undefined) native.numberOfLoops = options.loops;
    if (options && options.playWhenLocked !== undefined) native.playAudioWhenScreenIsLocked = options.playWhenLocked;
    return this.until('startPlayingAudio', [this.src, native], 'running', { starts: true });
  }

  pause() { return this.untilLive('pausePlayingAudio', 'paused'); }
  stop() { return this.untilLive('stopPlayingAudio', 'stopped'); }
  // Resolves when it has played to its end (or was stopped or released).
  ended() {
    if (this.state === 'stopped' && this.startsAwaited === 0) return Promise.resolve();
    return new Promise((resolve, reject) => this.waiting.push({ state: 'stopped', resolve, reject }));
  }
  seek(seconds) { return send(SERVICE, 'seekToAudio', [this.id, Math.round(seconds * 1000)]); }
  setVolume(volume) { return send(SERVICE, 'setVolume', [this.id, volume]); }
  setRate(rate) { return send(SERVICE, 'setRate', [this.id, rate]); }

  // The position in seconds; -1 while it does not play.
  position() {
    return callMapped(SERVICE, 'getCurrentPositionAudio', [this.id], undefined, (detail) => {
      throw mediaError('getCurrentPositionAudio', this.id, detail);
    });
  }
}

export class Recorder extends MediaObject {
  constructor(src) {
    super(src, 'recording');
  }

  start() { return this.until('startRecordingAudio', [this.src], 'running', { starts: true }); }
  pause() { return this.untilLive('pauseRecordingAudio', 'paused'); }

  resume() {
    if (this.isLive()) return this.until('resumeRecordingAudio', [], 'running');
    return Promise.reject(new TanwickError(SERVICE, 'resumeRecordingAudio', 'MEDIA_ERR_NOT_READY', 0,
      `media ${this.id}: nothing is being recorded to resume: start() it first`));
  }

  // Resolves when the file is finished.
  stop() { return this.untilLive('stopRecordingAudio', 'stopped'); }

  // The input level, from 0 to 1.
  amplitude() {
    return callMapped(SERVICE, 'getCurrentAmplitudeAudio', [this.id], undefined, (detail) => {
      throw mediaError('getCurrentAmplitudeAudio', this.id, detail);
    });
  }
}

export const media = {
  sound(src) { return new Sound(src); },
  recorder(src) { return new Recorder(src); },
  Sound,
  Recorder,
};
