// Event subscriptions: on(name, listener) gives the function that unsubscribes; events of
// a name that nobody listens to yet are kept and given to its first listener, as the
// native side keeps its own until the page is ready; events(name) is an async iterator.

import { report } from './core.js';

// Kept events per name beyond this are dropped oldest first, so that a page that never
// listens does not grow without bound.
const MOST_KEPT = 100;
const ANY = '*';

export class EventHub {
  constructor() {
    this.listeners = new Map();
    this.kept = new Map();
  }

  on(name, listener) {
    if (typeof listener !== 'function') throw new TypeError(`on('${name}'): the listener must be a function`);
    const first = !this.listeners.has(name) || this.listeners.get(name).length === 0;
    if (!this.listeners.has(name)) this.listeners.set(name, []);
    const entry = { listener };
    this.listeners.get(name).push(entry);
    if (first) this.deliverKept(name, entry);
    return () => {
      const list = this.listeners.get(name);
      const index = list ? list.indexOf(entry) : -1;
      if (index >= 0) list.splice(index, 1);
      entry.removed = true;
    };
  }

  // Kept events reach the first listener on a later microtask: after on() has returned
  // its unsubscribe function, before any event the native side sends next.
  deliverKept(name, entry) {
    const keys = name === ANY ? [...this.kept.keys()] : [name];
    const events = [];
    for (const key of keys) {
      if (this.kept.has(key)) events.push(...this.kept.get(key));
      this.kept.delete(key);
    }
    if (events.length === 0) return;
    events.sort((a, b) => a.order - b.order);
    Promise.resolve().then(() => {
      for (const { event } of events) {
        if (entry.removed) return;
        call(entry.listener, event);
      }
    });
  }

  emit(name, event) {
    const named = (this.listeners.get(name) || []).slice();
    const any = name === ANY ? [] : (this.listeners.get(ANY) || []).slice();
    if (named.length === 0 && any.length === 0) {
      this.keep(name, event);
      return;
    }
    for (const { listener } of named.concat(any)) call(listener, event);
  }

  keep(name, event) {
    if (!this.kept.has(name)) this.kept.set(name, []);
    const list = this.kept.get(name);
    this.order = (this.order || 0) + 1;
    list.push({ event, order: this.order });
    if (list.length > MOST_KEPT) list.shift();
  }

  // The events of `name` as an async iterator; breaking out of a for-await loop ends
  // the subscription.
  events(name) {
    const queue = [];
    const waiting = [];
    let done = false;
    const unsubscribe = this.on(name, (event) => {
      if (waiting.length > 0) waiting.shift()({ value: event, done: false });
      else queue.push(event);
    });
    const finish = () => {
      done = true;
      unsubscribe();
      while (waiting.length > 0) waiting.shift()({ value: undefined, done: true });
      return Promise.resolve({ value: undefined, done: true });
    };
    return {
      next() {
        if (queue.length > 0) return Promise.resolve({ value: queue.shift(), done: false });
        if (done) return Promise.resolve({ value: undefined, done: true });
        return new Promise((resolve) => waiting.push(resolve));
      },
      return: finish,
      [Symbol.asyncIterator]() { return this; },
    };
  }

  // The next event of `name`, as a promise.
  once(name) {
    return new Promise((resolve) => {
      const unsubscribe = this.on(name, (event) => { unsubscribe(); resolve(event); });
    });
  }
}

function call(listener, event) {
  try {
    listener(event);
  } catch (error) {
    report(error);
  }
}

// The namespace functions of a hub: on, events and once, bound to it.
export function subscriptions(hub, start) {
  return {
    on(name, listener) { if (start) start(); return hub.on(name, listener); },
    events(name) { if (start) start(); return hub.events(name); },
    once(name) { if (start) start(); return hub.once(name); },
  };
}
