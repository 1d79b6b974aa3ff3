// Dialogs: native alert, confirm and prompt dialogs over the window, the beep, and the
// date picker sliding up from the bottom. Each waits for a person, so each is a button
// here; the answers show in the panel.
(function () {
  'use strict';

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

    // The page-side object the date picker reports to.
    window.datePicker = {
      _dateSelected: function (seconds) {
        panel.event('date chosen: ' + new Date(Number(seconds) * 1000).toString() + ' (' + seconds + ' s)');
      },
      _dateSelectionCanceled: function () {
        panel.event('date picker cancelled');
      }
    };

    function pickDate(mode) {
      panel.send('DatePicker', 'show', [{
        mode: mode,
        allowOldDates: true,
        allowFutureDates: true,
        minuteInterval: 5,
        doneButtonColor: '#1F7A45',
        cancelButtonColor: '#B3261E'
      }]);
    }

    button('Alert', function () {
      panel.call('Notification', 'alert', ['The photo was saved.', 'Photos', 'Fine']);
    });
    button('Confirm with three buttons', function () {
      panel.call('Notification', 'confirm', ['Upload the photo now?', 'Photos', ['Now', 'Later', 'Never']])
        .then(function (position) { panel.note('button ' + position + ' pressed (counted from 1)'); });
    });
    button('Prompt', function () {
      panel.call('Notification', 'prompt', ['Name the album', 'Photos', ['Save', 'Cancel'], 'Holiday'])
        .then(function (answer) { panel.note('button ' + answer.buttonIndex + ', text "' + answer.input1 + '"'); });
    });
    button('Beep three times', function () { panel.send('Notification', 'beep', [3]); });
    button('Date', function () { pickDate('date'); });
    button('Time', function () { pickDate('time'); });
    button('Date and time', function () { pickDate('datetime'); });
    panel.note('each button opens a native dialog or the date picker; the answers appear below');
  });
})();
