// Notifications: local notifications (RMDLocalNotification) scheduled by the page, kept by
// the program across runs and shown by the desktop's notification service, with the events
// the page hears about them; and the application's badge (RMDBadge), shown in the window
// title.
(function () {
  'use strict';

  var nextId = 100;

  function button(panel, label, onClick) {
    var item = document.createElement('li');
    var control = document.createElement('button');
    control.textContent = label;
    control.addEventListener('click', onClick);
    item.appendChild(control);
    panel.list.appendChild(item);
  }

  function listenForEvents(panel) {
    tanwick.plugins = tanwick.plugins || {};
    tanwick.plugins.notification = tanwick.plugins.notification || {};
    tanwick.plugins.notification.local = tanwick.plugins.notification.local || {};
    tanwick.plugins.notification.local.core = {
      fireEvent: function (event, notification, data) {
        if (data === undefined) {
          data = notification;
          notification = null;
        }
        panel.event(event + (notification ? ' #' + notification.id + ' "' + notification.title + '"' : '') +
                    (data.text ? ' text "' + data.text + '"' : '') + (data.queued ? ' (queued)' : ''));
      }
    };
  }

  demo.panel('Notifications', function (panel) {
    listenForEvents(panel);
    panel.send('LocalNotification', 'launch', []);
    panel.send('LocalNotification', 'ready', []);
    panel.note('ask for permission first; priority 1 shows a banner even while this window is in front');
    button(panel, 'ask for permission', function () {
      panel.call('LocalNotification', 'request', []);
    });
    button(panel, 'notify in 5 seconds', function () {
      panel.call('LocalNotification', 'schedule', [{
        id: nextId++, title: 'Tanwick demo', text: 'Five seconds have passed.', sound: true, priority: 1,
        trigger: {type: 'calendar', in: 5, unit: 'second'}
      }]);
    });
    button(panel, 'notify every minute', function () {
      panel.call('LocalNotification', 'schedule', [{
        id: 1, title: 'Every minute', text: 'Cancel me with "cancel all".', priority: 1,
        trigger: {type: 'calendar', every: 'minute', at: Date.now()}
      }]);
    });
    button(panel, 'notify with a reply field in 5 seconds', function () {
      panel.call('LocalNotification', 'schedule', [{
        id: nextId++, title: 'A question', text: 'What would you like for tea?', actionGroupId: 'tea', priority: 1,
        actions: [{id: 'reply', type: 'input', title: 'Reply', emptyText: 'Your answer'},
                  {id: 'later', title: 'Later', ui: 'decline'}],
        trigger: {type: 'calendar', in: 5, unit: 'second'}
      }]);
    });
    button(panel, 'list notifications', function () {
      panel.call('LocalNotification', 'notifications', []);
    });
    button(panel, 'cancel all', function () {
      panel.call('LocalNotification', 'cancelAll', []);
    });
    button(panel, 'badge + 1', function () {
      panel.call('Badge', 'get', []).then(function (number) {
        return panel.call('Badge', 'set', [number + 1]);
      });
    });
    button(panel, 'clear the badge', function () {
      panel.call('Badge', 'clear', []);
    });
    return panel.call('LocalNotification', 'check', []).then(function () {
      return panel.call('LocalNotification', 'scheduledIds', []);
    });
  });
})();
