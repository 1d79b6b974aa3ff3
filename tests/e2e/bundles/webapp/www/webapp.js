// The features a single-page application takes for granted, each reported as one line.
document.addEventListener('deviceready', function () {
  'use strict';

  function contentType(path) {
    return fetch(path).then(function (response) {
      return path + ' ' + response.status + ' ' + response.headers.get('Content-Type');
    });
  }

  e2e.run([
    function () {
      e2e.log('origin ' + location.origin + ' secure ' + window.isSecureContext);
    },
    function () {
      return webStorage.check('A');
    },
    function () {
      return Promise.all(['lib/util.mjs', 'data/answer.json', 'add.wasm', 'data/tiny.ts', 'data/font.otf',
                          'data/app.js.map', 'data/manifest.webmanifest', 'lib/common.cjs'].map(contentType))
        .then(function (lines) { lines.forEach(function (line) { e2e.log('type ' + line); }); });
    },
    function () {
      return fetch('data/answer.json', {method: 'HEAD'}).then(function (response) {
        return response.text().then(function (body) {
          e2e.log('head ' + response.status + ' ' + response.headers.get('Content-Type') + ' body "' + body + '"');
        });
      });
    },
    function () {
      return WebAssembly.instantiateStreaming(fetch('add.wasm')).then(function (result) {
        e2e.log('wasm add(2,3) ' + result.instance.exports.add(2, 3));
      });
    },
    function () {
      return import('./lib/util.mjs').then(function (util) { e2e.log('module ' + util.twice(21)); });
    },
    function () {
      return new Promise(function (resolve, reject) {
        var worker = new Worker('lib/worker.mjs', {type: 'module'});
        worker.onmessage = function (event) { e2e.log('module worker ' + event.data); worker.terminate(); resolve(); };
        worker.onerror = function (event) { reject(new Error('worker ' + event.message)); };
        worker.postMessage(4);
      });
    },
    function () {
      return fetch('/_app_file_/etc/hostname').then(function (response) {
        e2e.log('device file outside the application ' + response.status);
      });
    },
    function () {
      // media/list.js, written by the test beside the media it made.
      return playMedia(window.bundleMedia || []);
    },
    function () {
      console.log('console line from the page');
      // Uncaught, from a file of the application: the log shows where it was thrown.
      setTimeout(function () { throwFromTheApp(); }, 0);
      return new Promise(function (resolve) { setTimeout(resolve, 50); });
    }
  ]);
});

function throwFromTheApp() {
  throw new Error('thrown by the application');
}
