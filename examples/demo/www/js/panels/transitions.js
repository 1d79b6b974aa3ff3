// Transitions: native animations between this page and the demo's second page
// (transitions.html), one button a kind (tanwick.transitions). A picture of this page is
// laid over the web view, the second page loads beneath it, and the picture moves away.
// The answer of a transition to another page reaches that page, not this one; the fade to
// a place on this page answers here. "Held back" shows the picture until the second page
// has drawn itself and asks for the flip.
(function () {
  'use strict';

  var transitions = tanwick.transitions;

  demo.panel('Transitions', function (panel) {
    panel.section.id = 'transitions';
    var buttons = document.createElement('p');
    buttons.className = 'buttons';
    panel.section.insertBefore(buttons, panel.list);

    // Another page answers these, so their promises do not settle here: they are not
    // counted among the panel's calls.
    function button(label, kind, options) {
      var element = document.createElement('button');
      element.textContent = label;
      element.addEventListener('click', function () {
        transitions[kind](options);
      });
      buttons.appendChild(element);
    }

    button('Slide left', 'slide', { direction: 'left', duration: 500, slowdownFactor: 4, href: 'transitions.html' });
    button('Slide up, header kept', 'slide',
      { direction: 'up', duration: 500, fixedPixelsTop: 60, href: 'transitions.html' });
    button('Flip right', 'flip', { direction: 'right', duration: 600, backgroundColor: '#1F3A5F', href: 'transitions.html' });
    button('Curl up', 'curl', { direction: 'up', duration: 700, href: 'transitions.html' });
    button('Fade', 'fade', { duration: 500, href: 'transitions.html' });
    button('Open drawer', 'drawer', { action: 'open', origin: 'left', duration: 400, href: 'transitions.html?drawer=1' });
    button('Flip held back', 'flip', { direction: 'left', duration: 600, hold: true, href: 'transitions.html?pending=1' });

    var here = document.createElement('button');
    here.textContent = 'Fade to this panel';
    here.addEventListener('click', function () {
      panel.call('transitions.fade({href: "#transitions"})', transitions.fade({ duration: 400, href: '#transitions' }));
    });
    buttons.appendChild(here);
    panel.note('each button animates natively to the second page and back; "Fade to this panel" stays and answers here');
  });
})();
