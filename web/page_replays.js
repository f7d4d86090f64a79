// Replays: what the run has recorded, kept as a file (Save replay), shared as a link
// (Copy link) or made into a GIF (Save GIF); and a link's demo taken back out.
(function () {
  'use strict';
  var page = window.brombelPage;
  if (!page) return;  // no WebAssembly: nothing to play
  var $ = document.getElementById.bind(document);
  var game = page.game;

  // The demo the run has recorded so far: its bytes, and as text.
  function recorded() {
    var size = game('recording_bytes')();
    var at = game('recording')();
    return Module.HEAPU8.slice(at, at + size);
  }
  window.brombelRecording = function () { return new TextDecoder().decode(recorded()); };

  // Save replay: the run so far as a demo file, named for the game's switch-on time
  // (its demo's time line) in UTC: brombel-20261222-051500.demo.
  $('save').addEventListener('click', function () {
    var a = document.createElement('a');
    var when = new Date(/time (\S+)/.exec(brombelRecording())[1] * 1e3);
    a.href = URL.createObjectURL(new Blob([recorded()]));
    a.download = 'brombel-' + (isNaN(when) ? new Date() : when).toISOString()
        .replace(/-|:|\..*/g, '').replace('T', '-') + '.demo';
    a.click();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 1e4);
  });

  // One command-line argument holds 131,072 bytes, its ending NUL among them: a longer
  // link (a busy game of some twenty minutes) plays natively from a file.
  var kArgumentBytes = 131072;
  var kFromAFile = ' It is longer than one command-line argument may be: to play it ' +
      'natively, put the address in a file and run brombel --play FILE.';

  // Copy link: #replay= and the demo deflated (raw DEFLATE) in base64url without
  // padding, as brombel --replay-link makes it (hosts/replay_link.h).
  $('copy').addEventListener('click', function () {
    var linkBox = $('link');
    var link;
    var native = '';
    Promise.resolve().then(function () {
      return new Response(new Blob([recorded()]).stream()
          .pipeThrough(new CompressionStream('deflate-raw'))).arrayBuffer();
    }).then(function (data) {
      var text = '';
      new Uint8Array(data).forEach(function (byte) { text += String.fromCharCode(byte); });
      text = location.origin + location.pathname + '#replay=' +
          btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=/g, '');
      // A browser takes an address of 2 MB at most.
      if (text.length > 2e6) throw Error('the game is too long');
      history.replaceState(null, '', link = linkBox.value = text);
      if (link.length + 1 > kArgumentBytes) native = kFromAFile;
      return navigator.clipboard.writeText(link);
    }).then(function () {
      linkBox.hidden = true;
      page.note('The link is copied.' + native);
    }, function (error) {
      page.note('No link was copied: ' + error.message.replace(/\.$/, '') + '.' + native +
          (link ? ' Here it is:' : ''));
      linkBox.hidden = !link;
      if (link) linkBox.select();
    });
  });

  // A link's demo, inflated to no more than the longest demo there is. The inflater is
  // handed the link a slice at a time, each once the one before is read out: a slice
  // of 1 KiB inflates to 1 MiB at most (DEFLATE's longest match), so a link of a
  // gigabyte of zeros is refused holding little more than the longest demo.
  var kSliceBytes = 1024;
  page.unpack = function (data) {
    if (/[^\w-]/.test(data) || data.length % 4 == 1) throw Error('its data is not base64url');
    var bytes = Uint8Array.from(atob(data.replace(/-/g, '+').replace(/_/g, '/')),
        function (c) { return c.charCodeAt(0); });
    var inflater = new DecompressionStream('deflate-raw');
    var writer = inflater.writable.getWriter();
    var reader = inflater.readable.getReader();
    (function feed(at) {
      if (at >= bytes.length) return writer.close();
      return writer.write(bytes.subarray(at, at + kSliceBytes)).then(function () {
        return feed(at + kSliceBytes);
      });
    })(0).catch(function () {});  // the reader is told
    var parts = [];
    var total = 0;
    return reader.read().then(function more(part) {
      if (part.done) return new Blob(parts).arrayBuffer();
      parts.push(part.value);
      if ((total += part.value.length) > page.kMaxDemoBytes) {
        reader.cancel().catch(function () {});  // and with it the slices not yet inflated
        throw Error('it is longer than any demo');
      }
      return reader.read().then(more);
    });
  };
  // A replay link put into the address bar of this page plays at once.
  addEventListener('hashchange', function () {
    if (/^#replay=/.test(location.hash)) location.reload();
  });

  // A link as a player pastes it: what a message put after it (a full stop, a bracket,
  // spaces) is none of it, and a failure says what the player can do about it, as
  // "This replay link is " + its message.
  page.readLink = function (data) {
    data = data.replace(/(%20|[^\w-])+$/, '');
    if (/[^\w-]/.test(data) || data.length % 4 == 1) {
      return Promise.reject(Error('damaged: it has characters no replay link has'));
    }
    return Promise.resolve(data).then(page.unpack).catch(function (error) {
      // Else the inflating failed: the address was cut short, most likely.
      throw Error(/longer than any demo/.test(error.message)
          ? 'too long: its game is longer than any demo'
          : 'incomplete: copy the whole address');
    });
  };

  // A replay's own controls (hosts/web/web_host.h): pause, 1x, 2x or 4x, to its end.
  var speed = 1;
  function play(at) {
    game('replay_speed')(page.paused ? 0 : at);
    page.render();
  }
  $('pause').addEventListener('click', function () {
    page.paused = !page.paused;
    play(speed);
  });
  $('speed').addEventListener('click', function () {
    speed = speed === 4 ? 1 : speed * 2;
    this.textContent = 'Speed ' + speed + 'x';
    play(speed);
  });
  $('skip').addEventListener('click', function () {
    page.paused = false;
    play(Infinity);
  });

  // While the GIF is made neither button has a game to act on: clicks go nowhere.
  $('save-gif').addEventListener('click', function () {
    page.note('');  // the GIF's own note comes when it is saved
    if (Module.brombelSaveGif) Module.brombelSaveGif();
  });
})();
