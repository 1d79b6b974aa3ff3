// Capture: the capture modes of this machine, and three buttons that open the capture
// screens: a photo shown through its twkfile URL, a movie of at most two seconds
// described by getFormatData, and an audio clip from the recorder screen. Without a
// camera, TANWICK_CAMERA_SOURCE="videotestsrc is-live=true" stands in for one.
(function () {
  'use strict';

  demo.panel('Capture', function (panel) {
    var buttons = document.createElement('p');
    buttons.className = 'buttons';
    panel.section.insertBefore(buttons, panel.list);

    function button(label, action) {
      var element = document.createElement('button');
      element.textContent = label;
      element.addEventListener('click', function () {
        element.disabled = true;
        action().then(function () { element.disabled = false; });
      });
      buttons.appendChild(element);
    }

    function describe(file) {
      return file.name + ' (' + file.type + ', ' + file.size + ' bytes) at ' + file.localURL;
    }

    // The capture error codes the service answers.
    var codes = {0: 'internal error', 1: 'busy', 2: 'invalid argument', 3: 'cancelled', 4: 'camera not allowed',
                 20: 'not supported'};
    function failed(what) {
      return function (error) {
        panel.note(what + ': ' + (codes[error && error.code] || JSON.stringify(error)));
      };
    }

    button('Take photo', function () {
      return panel.call('Capture', 'captureImage', [null]).then(function (files) {
        panel.note('photo ' + describe(files[0]));
        return panel.picture(files[0].localURL);
      }).catch(failed('photo'));
    });
    button('Video 2 s', function () {
      return panel.call('Capture', 'captureVideo', [{duration: 2}]).then(function (files) {
        panel.note('movie ' + describe(files[0]));
        return panel.call('Capture', 'getFormatData', [files[0].fullPath, files[0].type]);
      }).then(function (format) {
        panel.note('movie of ' + format.duration.toFixed(2) + ' s, ' + format.width + 'x' + format.height);
      }).catch(failed('movie'));
    });
    button('Record audio', function () {
      return panel.call('Capture', 'captureAudio', [{duration: 10}]).then(function (files) {
        panel.note('clip ' + describe(files[0]));
        return panel.call('Capture', 'getFormatData', [files[0].fullPath, files[0].type]);
      }).then(function (format) {
        panel.note('clip of ' + format.duration.toFixed(2) + ' s');
      }).catch(failed('clip'));
    });

    // The service names its modes through a statement rather than an answer.
    var modes = new Promise(function (resolve) {
      navigator.device = navigator.device || {};
      navigator.device.capture = navigator.device.capture || {};
      navigator.device.capture.setSupportedModes = resolve;
    });
    panel.send('Capture', 'getMediaModes', []);
    return modes.then(function (found) {
      function types(list) {
        return list ? list.map(function (mode) { return mode.type; }).join(', ') : 'none';
      }
      panel.note('photos: ' + types(found.image) + '; movies: ' + types(found.video));
    });
  });
})();
