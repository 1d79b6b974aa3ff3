// What a test page uses to report: each report is a line "E2E <text>" on the program's
// standard error, written by the Console service; the test reads those lines. `done`
// writes "E2E DONE" and sets the title the test may have asked the program to end at.
(function () {
  'use strict';

  function show(value) {
    if (value instanceof ArrayBuffer) {
      return 'bytes[' + Array.prototype.join.call(new Uint8Array(value), ',') + ']';
    }
    if (value === undefined) {
      return 'undefined';
    }
    return JSON.stringify(value);
  }

  window.e2e = {
    show: show,
    log: function (text) {
      tanwick.exec(null, null, 'Console', 'logLevel', ['LOG', 'E2E ' + text]);
    },
    done: function () {
      window.e2e.log('DONE');
      document.title = 'e2e done';
    },
    // Runs `steps` (functions returning promises) one after the other, then `done`; a
    // step that throws or rejects is reported as "E2E FAILED <step> <reason>".
    run: function (steps) {
      var chain = Promise.resolve();
      steps.forEach(function (step, index) {
        chain = chain.then(step).catch(function (error) {
          window.e2e.log('FAILED step ' + index + ' ' + show(error && error.message ? error.message : error));
        });
      });
      return chain.then(window.e2e.done);
    }
  };
})();
