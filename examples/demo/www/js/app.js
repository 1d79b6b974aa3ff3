// The demo page: one panel a service, each in its own file under js/panels/, each on the
// page API that tanwick.js defines (tanwick.files, tanwick.storage, ...).
//
// A panel file registers itself and is included in index.html after this file:
//
//     demo.panel('Storage', function (panel) {
//       panel.note('plain text');
//       return panel.call('storage.getInt("n")', tanwick.storage.getInt('n'))  // a call and its answer
//         .then(function (n) { return panel.call('storage.setInt("n")', tanwick.storage.setInt('n', n + 1)); })
//         .then(function () { return panel.picture(url); });   // a picture shown, as a promise
//     });
//
// Panels run when deviceready has fired, in the order of their files. The page is ready once
// every panel's run and every panel.call has settled; it then shows "ready" in #status and
// as the document title, which is what the launcher waits for before its screenshot.
(function () {
  'use strict';

  var registered = [];
  var outstanding = 0;
  var calls = 0;
  var failures = 0;
  var ready = false;
  var shownErrors = []; // rejections of panel.call and panel.picture already shown in their panel

  function describe(value) {
    if (value === undefined) {
      return 'undefined';
    }
    try {
      return JSON.stringify(value, function (key, item) {
        if (Object.prototype.toString.call(item) === '[object ArrayBuffer]') {
          return 'ArrayBuffer(' + item.byteLength + ' bytes)';
        }
        if (ArrayBuffer.isView(item)) {
          return item.constructor.name + '(' + item.byteLength + ' bytes)';
        }
        return item;
      });
    } catch (error) {
      return String(value);
    }
  }

  // A TanwickError by its stable name and its words; anything else as it is.
  function describeError(error) {
    if (error instanceof tanwick.TanwickError) {
      return error.name + ': ' + error.message;
    }
    return error instanceof Error ? String(error) : describe(error);
  }

  function showProgress() {
    document.getElementById('summary').textContent =
      calls + (calls === 1 ? ' call, ' : ' calls, ') + failures + (failures === 1 ? ' failure' : ' failures');
  }

  // Settling may start more work in the same turn (a call in a then-handler), so the page is
  // declared ready only when nothing is outstanding on a later turn as well.
  function settled() {
    outstanding--;
    showProgress();
    setTimeout(function () {
      if (outstanding === 0 && !ready) {
        ready = true;
        var status = document.getElementById('status');
        status.textContent = 'ready';
        status.className = 'ready';
        document.title = 'ready';
      }
    }, 0);
  }

  function track(promise) {
    outstanding++;
    promise.then(settled, settled);
    return promise;
  }

  function Panel(title) {
    this.title = title;
    this.section = document.createElement('section');
    var heading = document.createElement('h2');
    heading.textContent = title;
    this.list = document.createElement('ol');
    this.section.appendChild(heading);
    this.section.appendChild(this.list);
    document.getElementById('panels').appendChild(this.section);
  }

  // Long lines (entries, lists of keys) are cut so that the panels stay short; the whole
  // text is the line's tooltip.
  var LONGEST_LINE = 120;

  Panel.prototype.line = function (kind, text) {
    var item = document.createElement('li');
    item.className = kind;
    if (text.length > LONGEST_LINE) {
      item.title = text;
      text = text.slice(0, LONGEST_LINE - 1) + '\u2026';
    }
    item.textContent = text;
    this.list.appendChild(item);
  };

  Panel.prototype.note = function (text) {
    this.line('note', text);
  };

  Panel.prototype.event = function (text) {
    this.line('event', '\u26a1 ' + text);
  };

  // A failure also goes to the system log, where an unattended run of the demo shows it.
  Panel.prototype.failure = function (text) {
    failures++;
    this.section.classList.add('failed');
    this.line('failure', '\u2717 ' + text);
    tanwick.console.error('Tanwick Demo: ' + this.title + ' failed: ' + text);
    showProgress();
  };

  // Shows a call of the page API (`label`, e.g. 'files.write("a.txt")') and its answer;
  // gives the call's promise back.
  Panel.prototype.call = function (label, promise) {
    var panel = this;
    calls++;
    panel.line('call', '\u2192 ' + label);
    showProgress();
    return track(Promise.resolve(promise).then(function (value) {
      panel.line('result', '\u2713 ' + label + ': ' + describe(value));
      return value;
    }, function (error) {
      panel.failure(label + ': ' + describeError(error));
      shownErrors.push(error);
      throw error;
    }));
  };

  // Shows the picture at `url` in the panel; the promise gives its natural size once it is
  // decoded. A picture that cannot be shown is a failure of the panel.
  Panel.prototype.picture = function (url) {
    var panel = this;
    var image = document.createElement('img');
    panel.line('call', '\u2192 picture ' + url);
    var shown = new Promise(function (resolve, reject) {
      image.onload = function () {
        var size = image.naturalWidth + 'x' + image.naturalHeight;
        panel.line('result', '\u2713 picture shown, ' + size);
        resolve(size);
      };
      image.onerror = function () {
        var error = 'picture not shown: ' + url;
        panel.failure(error);
        shownErrors.push(error);
        reject(error);
      };
    });
    image.alt = url;
    image.src = url;
    var item = document.createElement('li');
    item.className = 'picture';
    item.appendChild(image);
    panel.list.appendChild(item);
    return track(shown);
  };

  window.demo = {
    panel: function (title, run) {
      registered.push({ title: title, run: run });
    }
  };

  document.addEventListener('deviceready', function () {
    registered.forEach(function (entry) {
      var panel = new Panel(entry.title);
      track(new Promise(function (resolve) { resolve(entry.run(panel)); }))
        .catch(function (error) {
          if (shownErrors.indexOf(error) < 0) {
            panel.failure(describeError(error));
          }
        });
    });
    if (registered.length === 0) {
      track(Promise.resolve());
    }
  });
})();
