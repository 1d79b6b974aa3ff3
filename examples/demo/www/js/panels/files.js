// Files: in the documents folder, a text file written (which makes it), appended to and
// read back, a picture drawn by the page saved as PNG bytes, the folder listed, the
// picture shown through its twkfile URL, and the text file removed again.
(function () {
  'use strict';

  var files = tanwick.files;
  var FOLDER = 'demo';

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
    return Uint8Array.from(atob(base64), function (c) { return c.charCodeAt(0); });
  }

  function names(entries) {
    return entries.map(function (entry) { return entry.name; }).sort().join(', ');
  }

  demo.panel('Files', function (panel) {
    var note = FOLDER + '/note.txt';
    var picture = FOLDER + '/picture.png';
    return panel.call('files.makeFolder("demo")', files.makeFolder(FOLDER))
      .then(function () {
        return panel.call('files.write("' + note + '")', files.write(note, 'Written by the Files panel at ' + new Date().toISOString()));
      })
      .then(function () { return panel.call('files.append("' + note + '")', files.append(note, '; appended')); })
      .then(function () { return panel.call('files.readText("' + note + '")', files.readText(note)); })
      .then(function () { return panel.call('files.write("' + picture + '", bytes)', files.write(picture, drawnPicture())); })
      .then(function () { return panel.call('files.stat("' + picture + '")', files.stat(picture)); })
      .then(function () { return panel.call('files.list("demo")', files.list(FOLDER)); })
      .then(function (entries) {
        panel.note('the demo folder holds: ' + names(entries));
        return panel.picture(files.url(picture));
      })
      .then(function () { return panel.call('files.remove("' + note + '")', files.remove(note)); })
      .then(function () { return panel.call('files.exists("' + note + '")', files.exists(note)); })
      .then(function () { return panel.call('files.list("demo")', files.list(FOLDER)); })
      .then(function (entries) {
        panel.note('after removing note.txt: ' + names(entries));
      });
  });
})();
