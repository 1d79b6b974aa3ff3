// Notifications: local notifications (tanwick.notifications) scheduled by the page, kept by
// the program across runs and shown by the desktop's notification service, with every
// event the page hears about them; and the application's badge (tanwick.badge), shown in
// the window title.
(function () {
  'use strict';

  var notifications = tanwick.notifications;
  var badge = tanwick.badge;
  var nextId = 100;

  function button(panel, label, onClick) {
    var item = document.createElement('li');
    var control = document.createElement('button');
    control.textContent = label;
    control.addEventListener('click', onClick);
    item.appendChild(control);
    panel.list.appendChild(item);
  }

  function inSeconds(seconds) {
    return new Date(Date.now() + seconds * 1000);
  }

  demo.panel('Notifications', function (panel) {
    notifications.on('*', function (event) {
      var notification = event.notification;
      panel.event(event.type + (notification ? ' #' + notification.id + ' "' + notification.title + '"' : '') +
                  (event.text ? ' text "' + event.text + '"' : '') + (event.queued ? ' (queued)' : ''));
    });
    notifications.on('launch', function (details) { panel.event('started by ' + details.action + ' on #' + details.id); });
    panel.note('ask for permission first; priority 1 shows a banner even while this window is in front');
    button(panel, 'ask for permission', function () {
      panel.call('notifications.requestPermission()', notifications.requestPermission());
    });
    button(panel, 'notify in 5 seconds', function () {
      panel.call('notifications.schedule()', notifications.schedule({
        id: nextId++, title: 'Tanwick demo', text: 'Five seconds have passed.', sound: true, priority: 1,
        trigger: {at: inSeconds(5)}
      }));
    });
    button(panel, 'notify every minute', function () {
      panel.call('notifications.schedule()', notifications.schedule({
        id: 1, title: 'Every minute', text: 'Cancel me with "cancel all".', priority: 1,
        trigger: {every: 'minute', at: new Date()}
      }));
    });
    button(panel, 'notify with a reply field in 5 seconds', function () {
      panel.call('notifications.schedule()', notifications.schedule({
        id: nextId++, title: 'A question', text: 'What would you like for tea?', actionGroupId: 'tea', priority: 1,
        actions: [{id: 'reply', type: 'input', title: 'Reply', emptyText: 'Your answer'},
                  {id: 'later', title: 'Later', ui: 'decline'}],
        trigger: {in: 5, unit: 'second'}
      }));
    });
    button(panel, 'list notifications', function () {
      panel.call('notifications.getAll()', notifications.getAll());
    });
    button(panel, 'cancel all', function () {
      panel.call('notifications.cancelAll()', notifications.cancelAll());
    });
    button(panel, 'badge + 1', function () {
      panel.call('badge.increase()', badge.increase());
    });
    button(panel, 'clear the badge', function () {
      panel.call('badge.clear()', badge.clear());
    });
    return panel.call('notifications.hasPermission()', notifications.hasPermission()).then(function () {
      return panel.call('notifications.ids({type: "scheduled"})', notifications.ids({type: 'scheduled'}));
    });
  });
})();
