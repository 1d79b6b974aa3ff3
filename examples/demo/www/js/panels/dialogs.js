// Dialogs: native alert, confirm and prompt dialogs over the window, the beep
// (tanwick.dialogs), and the date picker sliding up from the bottom, which gives a Date or
// null. Each waits for a person, so each is a button here; the answers show in the panel.
(function () {
  'use strict';

  var dialogs = tanwick.dialogs;

  demo.panel('Dialogs', function (panel) {
    var buttons = document.createElement('p');
    buttons.className = 'buttons';
    panel.section.insertBefore(buttons, panel.list);

    function button(label, action) {
      var element = document.createElement('button');
      element.textContent = label;
      element.addEventListener('click', action);
      buttons.appendChild(element);
    }

    function pickDate(mode) {
      panel.call('dialogs.pickDate({mode: "' + mode + '"})', dialogs.pickDate({
        mode: mode,
        minuteInterval: 5,
        doneColor: '#1F7A45',
        cancelColor: '#B3261E'
      })).then(function (date) {
        panel.event(date ? 'date chosen: ' + date.toString() : 'date picker cancelled');
      });
    }

    button('Alert', function () {
      panel.call('dialogs.alert()', dialogs.alert('The photo was saved.', {title: 'Photos', button: 'Fine'}));
    });
    button('Choose one of three', function () {
      panel.call('dialogs.choose()', dialogs.choose('Upload the photo now?', ['Now', 'Later', 'Never'], {title: 'Photos'}))
        .then(function (index) { panel.note('button ' + index + ' pressed (counted from 0)'); });
    });
    button('Confirm', function () {
      panel.call('dialogs.confirm()', dialogs.confirm('Delete the photo?', {title: 'Photos'}))
        .then(function (confirmed) { panel.note(confirmed ? 'confirmed' : 'not confirmed'); });
    });
    button('Prompt', function () {
      panel.call('dialogs.prompt()', dialogs.prompt('Name the album', {title: 'Photos', buttons: ['Save', 'Cancel'], defaultText: 'Holiday'}))
        .then(function (name) { panel.note(name === null ? 'cancelled' : 'album "' + name + '"'); });
    });
    button('Beep three times', function () { panel.call('dialogs.beep(3)', dialogs.beep(3)); });
    button('Date', function () { pickDate('date'); });
    button('Time', function () { pickDate('time'); });
    button('Date and time', function () { pickDate('datetime'); });
    panel.note('each button opens a native dialog or the date picker; the answers appear below');
  });
})();
