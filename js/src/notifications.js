// notifications: local notifications (the LocalNotification service) with their events,
// and the application's badge (the Badge service).

import { bridge, callMapped, nothing, promiseFunctions, promising, report, send, shared } from './core.js';
import { EventHub, subscriptions } from './events.js';

const SERVICE = 'LocalNotification';
const BADGE = 'Badge';

function toMillis(value) {
  return Object.prototype.toString.call(value) === '[object Date]' ? value.getTime() : value;
}

// The options as the native side reads them: dates as milliseconds, a trigger without a
// type is a calendar trigger (the native side logs any other missing type).
function nativeOptions(options) {
  if (!options || typeof options !== 'object') throw new TypeError('notifications: a notification is an options object');
  const native = { ...options };
  if (native.trigger) {
    const trigger = { ...native.trigger };
    if (trigger.type === undefined) trigger.type = 'calendar';
    if (trigger.at !== undefined) trigger.at = toMillis(trigger.at);
    native.trigger = trigger;
  }
  return native;
}

// A stored notification as the page sent it, with its trigger date as a Date again.
function fromNative(options) {
  if (!options || typeof options !== 'object') return null;
  if (options.trigger && typeof options.trigger.at === 'number') {
    return { ...options, trigger: { ...options.trigger, at: new Date(options.trigger.at) } };
  }
  return options;
}

function idList(ids) {
  return (Array.isArray(ids) ? ids : [ids]).map(Number);
}

// The page-side objects the native side calls: core.fireEvent(name, notification, data)
// or (name, data), and the launchDetails value it assigns. Events held by tanwick.js's
// placeholder before this ran are taken over in order.
function state() {
  return shared('notifications', () => {
    const hub = new EventHub();
    const local = bridge().plugins.notification.local;
    const held = (local.core && local.core.heldEvents) || [];
    const emit = (name, notification, data) => {
      if (data === undefined) {
        data = notification;
        notification = null;
      }
      const event = { ...(data || {}), type: name, notification: fromNative(notification) };
      hub.emit(name, event);
    };
    local.core = { fireEvent: emit };
    let launchDetails = local.launchDetails;
    Object.defineProperty(local, 'launchDetails', {
      configurable: true,
      get: () => launchDetails,
      set: (value) => {
        launchDetails = value;
        if (value) hub.emit('launch', { type: 'launch', id: value.id, action: value.action });
      },
    });
    for (const args of held) emit(...args);
    return { hub, started: false };
  });
}

// Events wait on the native side until the page says it is ready: it says so when it
// first subscribes, and asks for the launch details at the same time. A subscription has
// no promise to reject, so a service the program will not answer (not in config.xml) is
// reported, once for both, rather than leaving the listeners waiting in silence.
function start() {
  const current = state();
  if (current.started) return;
  current.started = true;
  send(SERVICE, 'launch', []).catch(report);
  send(SERVICE, 'ready', []).catch(() => {});
}

function ids(options) {
  const type = options && options.type;
  const action = type === 'scheduled' ? 'scheduledIds' : type === 'triggered' ? 'triggeredIds' : 'ids';
  return callMapped(SERVICE, action, []);
}

function getAll(options) {
  const type = options && options.type;
  const action = type === 'scheduled' ? 'scheduledNotifications' : type === 'triggered' ? 'triggeredNotifications' : 'notifications';
  const args = options && options.ids ? idList(options.ids) : [];
  return callMapped(SERVICE, action, args, (list) => (list || []).map(fromNative));
}

function badgeNumber(value) {
  return typeof value === 'number' ? value : 0;
}

function setBadge(number) {
  return callMapped(BADGE, 'set', [Math.trunc(number)], badgeNumber);
}

function getBadge() {
  return callMapped(BADGE, 'get', [], badgeNumber);
}

export const badge = promiseFunctions({
  set: setBadge,
  get: getBadge,
  async increase(by) { return setBadge((await getBadge()) + (by === undefined ? 1 : by)); },
  async decrease(by) { return setBadge(Math.max(0, (await getBadge()) - (by === undefined ? 1 : by))); },
  clear() { return callMapped(BADGE, 'clear', [], () => 0); },
  hasPermission() { return callMapped(BADGE, 'check', [], Boolean); },
  requestPermission() { return callMapped(BADGE, 'request', [], Boolean); },
  // The badge's configuration is the page's own: stored as it is and given back.
  configure(configuration) { return send(BADGE, 'save', [configuration]); },
  configuration() { return callMapped(BADGE, 'load', [], (value) => value || null); },
});

export const notifications = {
  ...subscriptions({
    on: (...args) => state().hub.on(...args),
    events: (...args) => state().hub.events(...args),
    once: (...args) => state().hub.once(...args),
  }, start),

  hasPermission() { return callMapped(SERVICE, 'check', [], Boolean); },
  requestPermission() { return callMapped(SERVICE, 'request', [], Boolean); },

  // Resolves with whether notifications are permitted (they are scheduled either way).
  schedule: promising((options) => {
    state();
    const list = (Array.isArray(options) ? options : [options]).map(nativeOptions);
    return callMapped(SERVICE, 'schedule', list, Boolean);
  }),
  update: promising((options) => {
    state();
    const list = (Array.isArray(options) ? options : [options]).map(nativeOptions);
    return callMapped(SERVICE, 'update', list, Boolean);
  }),
  cancel(ids) { return callMapped(SERVICE, 'cancel', idList(ids), nothing); },
  cancelAll() { return callMapped(SERVICE, 'cancelAll', [], nothing); },
  clear(ids) { return callMapped(SERVICE, 'clear', idList(ids), nothing); },
  clearAll() { return callMapped(SERVICE, 'clearAll', [], nothing); },

  ids,
  getAll,
  get(id) { return callMapped(SERVICE, 'notification', [Number(id)], fromNative); },
  type(id) { return callMapped(SERVICE, 'type', [Number(id)]); },

  // A category: the buttons and text fields that notifications naming it with
  // actionGroupId show.
  addActions(groupId, actions) { return callMapped(SERVICE, 'actions', [{ actionGroupId: groupId, actions }], nothing); },

  // The notification whose click started the application, or null.
  get launchDetails() {
    const value = state() && bridge().plugins.notification.local.launchDetails;
    return value ? { id: value.id, action: value.action } : null;
  },

  badge,
};
