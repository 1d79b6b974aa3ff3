// dialogs: native alert, confirm and prompt (the Notification service), the beep, and
// the date picker (the DatePicker service).

import { callMapped, nothing, pageWindow, promiseFunctions, send, shared } from './core.js';

const SERVICE = 'Notification';
const PICKER = 'DatePicker';

function title(options) {
  return (options && options.title) || '';
}

// The picker reads and writes dates as local time in this form, the Z being a letter.
function pickerDate(date) {
  const value = date instanceof Date ? date : new Date(date);
  const two = (n) => String(n).padStart(2, '0');
  return `${value.getFullYear()}-${two(value.getMonth() + 1)}-${two(value.getDate())}T` +
         `${two(value.getHours())}:${two(value.getMinutes())}:${two(value.getSeconds())}Z`;
}

function pickerOptions(options) {
  const o = options || {};
  const native = {
    mode: o.mode || 'datetime',
    allowOldDates: o.allowPast === false ? 0 : 1,
    allowFutureDates: o.allowFuture === false ? 0 : 1,
  };
  if (o.date !== undefined) native.date = pickerDate(o.date);
  if (o.min !== undefined) native.minDate = pickerDate(o.min);
  if (o.max !== undefined) native.maxDate = pickerDate(o.max);
  if (o.minuteInterval !== undefined) native.minuteInterval = o.minuteInterval;
  if (o.locale !== undefined) native.locale = o.locale;
  if (o.doneLabel !== undefined) native.doneButtonLabel = o.doneLabel;
  if (o.cancelLabel !== undefined) native.cancelButtonLabel = o.cancelLabel;
  if (o.doneColor !== undefined) native.doneButtonColor = o.doneColor;
  if (o.cancelColor !== undefined) native.cancelButtonColor = o.cancelColor;
  return native;
}

// The page-side object the picker reports to; every request waiting for it gets the
// outcome (one panel answers them all).
function pickerState() {
  return shared('datePicker', () => {
    const state = { waiting: [] };
    const settle = (value) => {
      const waiting = state.waiting;
      state.waiting = [];
      for (const resolve of waiting) resolve(value);
    };
    pageWindow().datePicker = {
      _dateSelected: (seconds) => settle(new Date(Number(seconds) * 1000)),
      _dateSelectionCanceled: () => settle(null),
    };
    return state;
  });
}

export const dialogs = promiseFunctions({
  alert(message, options) {
    return callMapped(SERVICE, 'alert', [String(message), title(options), (options && options.button) || 'OK'], nothing);
  },

  // True when the first button (OK) was pressed.
  confirm(message, options) {
    const buttons = (options && options.buttons) || ['OK', 'Cancel'];
    return callMapped(SERVICE, 'confirm', [String(message), title(options), buttons], (pressed) => pressed === 1);
  },

  // The position of the pressed button, counted from 0.
  choose(message, buttons, options) {
    return callMapped(SERVICE, 'confirm', [String(message), title(options), buttons], (pressed) => pressed - 1);
  },

  // The text when the first button (OK) was pressed, null for any other.
  prompt(message, options) {
    const buttons = (options && options.buttons) || ['OK', 'Cancel'];
    const defaultText = (options && options.defaultText) || '';
    return callMapped(SERVICE, 'prompt', [String(message), title(options), buttons, defaultText], (answer) => (
      answer && answer.buttonIndex === 1 ? (answer.input1 === null ? '' : answer.input1) : null));
  },

  beep(times) { return send(SERVICE, 'beep', [times === undefined ? 1 : times]); },

  // The chosen date, or null when the picker was cancelled.
  pickDate(options) {
    const state = pickerState();
    return new Promise((resolve, reject) => {
      state.waiting.push(resolve);
      send(PICKER, 'show', [pickerOptions(options)]).catch((error) => {
        state.waiting = state.waiting.filter((wait) => wait !== resolve);
        reject(error);
      });
    });
  },
});
