// Which run the module starts with: a fresh game, the address's scripted run, a link's
// replay or a watched file; and Play again.
(function () {
  'use strict';
  var page = window.brombelPage;
  if (!page) return;  // no WebAssembly: nothing to play
  var $ = document.getElementById.bind(document);
  var textConsole = $('console');
  var again = $('again');

  // The address can ask for a scripted run, as the headless host's options do. Its
  // parameters go to the module as they are, each name and value in turn: the
  // module's option table says which the page takes and refuses the rest by name
  // (hosts/web/web_options.h). Only the demo file is fetched here, before the module
  // starts: demo=FILE names a file beside this page.
  var params = new URLSearchParams(location.search);
  var args = [];
  params.forEach(function (value, name) { args.push(name, value); });
  var start = page.startModule;
  var demoName = params.get('demo');
  Module.arguments = args;

  function refuse(why) {
    console.warn('brombel: ' + why);
    page.show('refused', why);
  }

  again.addEventListener('click', function () {
    if (page.watching) return location.assign(location.pathname);
    if (page.updateReady) return location.reload();  // the new build plays
    page.note('');
    if (!Module.brombelPlayAgain) return;
    textConsole.textContent = '';
    Module.brombelPlayAgain();
  });

  // A replay plays from its first frame, steering ignored, as demo=FILE does; then
  // "Play" starts a game of the player's own. The address's parameters hold for it as
  // for any run (frames=N ends it there, dump=FILE is refused), but for a second demo.
  function watch(name, data) {
    // What the page says of a replay, and its picture takes no clicks (page_state.js).
    page.messages.stopped = page.messages.over = 'The replay is over.';
    document.body.setAttribute('data-watching', '');
    page.watching = true;
    again.textContent = 'Play';
    page.messages.refused = 'This replay cannot be played: ';
    if (demoName !== null) return refuse('the address names the demo ' + demoName + ' too');
    Module.arguments = args.concat('demo', name);
    page.files[name] = new Uint8Array(data);
    start();
  }
  var hash = location.hash;
  if (/^#replay=/.test(hash)) {
    page.readLink(hash.slice(8)).then(function (data) {
      watch('#replay', data);
    }, function (error) {
      page.note('This replay link is ' + error.message + '. Here is a fresh game.');
      start();
    });
  } else if (hash === '#watch') {
    page.takeWatchedFile().then(function (file) {
      return file.arrayBuffer().then(function (data) { watch(file.name, data); });
    }).catch(start);
  } else if (demoName === null) {
    start();
  } else if (!/^\w[\w.-]*$/.test(demoName)) {
    refuse('demo=' + demoName + ' is not the name of a file beside the page');
  } else {
    page.fetchFile(demoName).then(function (data) {
      page.files[demoName] = new Uint8Array(data);
      start();
    }).catch(function (error) {
      refuse('cannot read the demo ' + demoName + ': ' + error.message);
    });
  }
})();
