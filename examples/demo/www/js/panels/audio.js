// Audio: a short bundled sound (sounds/chime.wav) played with its duration and position;
// the "Record 2 s" button records two seconds from the input (the test tone when
// TANWICK_AUDIO_SOURCE names one) into documents://demo-recording.wav and plays it back.
// Every status message of the Media service shows as an event.
(function () {
  'use strict';

  demo.panel('Audio', function (panel) {
    var waiting = [];
    var kinds = {1: 'state', 2: 'duration', 3: 'position', 9: 'error'};
    var states = {2: 'running', 3: 'paused', 4: 'stopped'};

    tanwick.exec(function (message) {
      var status = message.status;
      var value = status.msgType === 1 ? states[status.value] : JSON.stringify(status.value);
      panel.event(status.id + ' ' + kinds[status.msgType] + ' ' + value);
      waiting = waiting.filter(function (wait) {
        if (wait.id !== status.id) {
          return true;
        }
        if (status.msgType === 9) {
          wait.reject(status.value.message);
        } else if (status.msgType === wait.type && (wait.value === undefined || wait.value === status.value)) {
          wait.resolve(status.value);
        } else {
          return true;
        }
        return false;
      });
    }, null, 'Media', 'messageChannel', []);

    // The next status of `type` (and `value`) for the media `id`; its errors reject.
    function until(id, type, value) {
      return new Promise(function (resolve, reject) {
        waiting.push({id: id, type: type, value: value, resolve: resolve, reject: reject});
      });
    }

    function play(id, source) {
      var running = until(id, 1, 2);
      var stopped = until(id, 1, 4);
      stopped.catch(function () {});
      return panel.call('Media', 'create', [id, source]).then(function () {
        panel.send('Media', 'startPlayingAudio', [id, source]);
        return running;
      }).then(function () {
        return panel.call('Media', 'getCurrentPositionAudio', [id]);
      }).then(function () { return stopped; })
        .then(function () { panel.note(id + ' played to its end'); });
    }

    function recordTwoSeconds() {
      var id = 'demo-recording';
      var source = 'documents://demo-recording.wav';
      var running = until(id, 1, 2);
      panel.send('Media', 'release', [id]);
      panel.send('Media', 'startRecordingAudio', [id, source]);
      return running.then(function () {
        return new Promise(function (resolve) { setTimeout(resolve, 1000); });
      }).then(function () {
        return panel.call('Media', 'getCurrentAmplitudeAudio', [id]);
      }).then(function () {
        return new Promise(function (resolve) { setTimeout(resolve, 1000); });
      }).then(function () {
        var stopped = until(id, 1, 4);
        panel.send('Media', 'stopRecordingAudio', [id]);
        return stopped;
      }).then(function () {
        panel.send('Media', 'release', [id]);
        return play('demo-playback', source);
      }).then(function () {
        panel.send('Media', 'release', ['demo-playback']);
      }, function (error) {
        panel.failure('recording: ' + error);
      });
    }

    var button = document.createElement('button');
    button.textContent = 'Record 2 s';
    button.addEventListener('click', function () {
      button.disabled = true;
      recordTwoSeconds().then(function () { button.disabled = false; });
    });
    panel.section.appendChild(button);

    return play('chime', 'sounds/chime.wav');
  });
})();
