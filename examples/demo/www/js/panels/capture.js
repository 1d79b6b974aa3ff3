// Capture: the capture modes of this machine, and three buttons that open the capture
// screens (tanwick.capture): a photo shown through its twkfile URL, a movie of at most two
// seconds described by formatData, and an audio clip from the recorder screen. Without a
// camera, TANWICK_CAMERA_SOURCE="videotestsrc is-live=true" stands in for one.
(function () {
  'use strict';

  var capture = tanwick.capture;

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
      return file.name + ' (' + file.type + ', ' + file.size + ' bytes) at ' + file.url;
    }

    // A cancelled capture is an answer too: it shows as a note, not as a failure.
    function captured(what, promise) {
      return promise.catch(function (error) {
        if (error instanceof tanwick.TanwickError && error.service === 'Capture') {
          panel.note(what + ': ' + error.name + ' (' + error.message + ')');
          return null;
        }
        throw error;
      });
    }

    button('Take photo', function () {
      return captured('photo', capture.photo()).then(function (file) {
        if (!file) return null;
        panel.note('photo ' + describe(file));
        return panel.picture(file.url);
      });
    });
    button('Video 2 s', function () {
      return captured('movie', capture.video({duration: 2})).then(function (file) {
        if (!file) return null;
        panel.note('movie ' + describe(file));
        return panel.call('capture.formatData()', capture.formatData(file)).then(function (format) {
          panel.note('movie of ' + format.duration.toFixed(2) + ' s, ' + format.width + 'x' + format.height);
        });
      });
    });
    button('Record audio', function () {
      return captured('clip', capture.audio({duration: 10})).then(function (file) {
        if (!file) return null;
        panel.note('clip ' + describe(file));
        return panel.call('capture.formatData()', capture.formatData(file)).then(function (format) {
          panel.note('clip of ' + format.duration.toFixed(2) + ' s');
        });
      });
    });

    return panel.call('capture.supportedModes()', capture.supportedModes()).then(function (found) {
      function types(list) {
        return list ? list.map(function (mode) { return mode.type; }).join(', ') : 'none';
      }
      panel.note('photos: ' + types(found.image) + '; movies: ' + types(found.video));
    });
  });
})();
