// Files: in the persistent filesystem, a text file written (which makes it) and read back,
// a picture drawn by the page saved as PNG bytes, the folder listed, the picture shown
// through its twkfile URL, and the text file removed again.
(function () {
  'use strict';

  var persistent = 'twkfile://localhost/persistent';

  // A PNG the page draws itself, as bytes.
  function drawnPicture() {
    var canvas = document.createElement('canvas');
    canvas.width = 160;
    canvas.height = 90;
    var context = canvas.getContext('2d');
    var gradient = context.createLinearGradient(0, 0, 160, 90);
    gradient.addColorStop(0, '#2f5fb3');
    gradient.addColorStop(1, '#7a4fb3');
    context.fillStyle = gradient;
    context.fillRect(0, 0, 160, 90);
    context.fillStyle = '#ffffff';
    context.font = 'bold 22px sans-serif';
    context.textAlign = 'center';
    context.textBaseline = 'middle';
    context.fillText('twkfile://', 80, 45);
    var base64 = canvas.toDataURL('image/png').split(',')[1];
    return Uint8Array.from(atob(base64), function (c) { return c.charCodeAt(0); }).buffer;
  }

  function names(entries) {
    return entries.map(function (entry) { return entry.name; }).sort().join(', ');
  }

  demo.panel('Files', function (panel) {
    var note = persistent + '/note.txt';
    var picture = persistent + '/picture.png';
    return panel.call('File', 'write', [note, 'Written by the Files panel at ' + new Date().toISOString(), 0, false])
      .then(function () { return panel.call('File', 'readAsText', [note, 'UTF-8', 0, -1]); })
      .then(function () { return panel.call('File', 'write', [picture, drawnPicture(), 0, true]); })
      .then(function () { return panel.call('File', 'readEntries', [persistent + '/']); })
      .then(function (entries) {
        panel.note('the persistent folder holds: ' + names(entries));
        return panel.picture(picture);
      })
      .then(function () { return panel.call('File', 'remove', [note]); })
      .then(function () { return panel.call('File', 'readEntries', [persistent + '/']); })
      .then(function (entries) {
        panel.note('after removing note.txt: ' + names(entries));
      });
  });
})();
