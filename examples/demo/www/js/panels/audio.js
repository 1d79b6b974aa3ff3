// Audio: a short bundled sound (sounds/chime.wav) played to its end with its duration and
// position (tanwick.media.sound); the "Record 2 s" button records two seconds from the
// input (the test tone when TANWICK_AUDIO_SOURCE names one) into
// documents://demo-recording.wav and plays it back (tanwick.media.recorder). Every status
// of each media shows as an event.
(function () {
  'use strict';

  var media = tanwick.media;

  function showStatuses(panel, name, object) {
    object.on('state', function (state) { panel.event(name + ' ' + state); });
    object.on('duration', function (seconds) { panel.event(name + ' lasts ' + seconds + ' s'); });
    object.on('position', function (seconds) { panel.event(name + ' at ' + seconds + ' s'); });
    object.on('error', function (error) { panel.event(name + ' ' + error.name + ': ' + error.message); });
  }

  function wait(milliseconds) {
    return new Promise(function (resolve) { setTimeout(resolve, milliseconds); });
  }

  function play(panel, name, source) {
    var sound = media.sound(source);
    showStatuses(panel, name, sound);
    return panel.call(name + '.load()', sound.load())
      .then(function () { return panel.call(name + '.play()', sound.play()); })
      .then(function () { return panel.call(name + '.position()', sound.position()); })
      .then(function () { return panel.call(name + '.ended()', sound.ended()); })
      .then(function () {
        panel.note(name + ' played to its end');
        return panel.call(name + '.release()', sound.release());
      });
  }

  function recordTwoSeconds(panel) {
    var recorder = media.recorder('documents://demo-recording.wav');
    showStatuses(panel, 'recording', recorder);
    return panel.call('recorder.start()', recorder.start())
      .then(function () { return wait(1000); })
      .then(function () { return panel.call('recorder.amplitude()', recorder.amplitude()); })
      .then(function () { return wait(1000); })
      .then(function () { return panel.call('recorder.stop()', recorder.stop()); })
      .then(function () { return panel.call('recorder.release()', recorder.release()); })
      .then(function () { return play(panel, 'playback', 'documents://demo-recording.wav'); })
      .catch(function () {});
  }

  demo.panel('Audio', function (panel) {
    var button = document.createElement('button');
    button.textContent = 'Record 2 s';
    button.addEventListener('click', function () {
      button.disabled = true;
      recordTwoSeconds(panel).then(function () { button.disabled = false; });
    });
    panel.section.appendChild(button);

    return play(panel, 'chime', 'sounds/chime.wav');
  });
})();
