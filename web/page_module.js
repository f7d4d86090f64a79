// The module's side of the page: the Module object that emscripten's brombel.js reads
// (the fields hosts/web/CMakeLists.txt lets in), the files handed to the program
// before it starts, and brombel.js itself, loaded when page_start.js has chosen the run.
(function () {
  'use strict';
  var page = window.brombelPage;
  if (!page) return;  // no WebAssembly: nothing to play
  var textConsole = document.getElementById('console');

  // A file the page cannot do without: its name and what went wrong are what the
  // player sees.
  function cannotLoad(name, why) {
    page.show('load-failed', name + ': ' + why + '.');
  }
  function statusOf(response) {
    return 'the server answered ' + response.status +
        (response.statusText ? ' ' + response.statusText : '');
  }
  page.fetchFile = function (name) {
    return fetch(name).then(function (response) {
      if (!response.ok) throw new Error(statusOf(response));
      return response.arrayBuffer();
    }, function (error) {
      throw new Error('no answer: ' + error.message);
    });
  };
  page.files = {};  // name: bytes, for the program
  var lastError = '';
  var wasm = window.brombelWasm;  // compiling since the page's first bytes (see the head)
  window.Module = {
    arguments: [],  // page_start.js's
    print: function (line) { textConsole.textContent += line + '\n'; },
    printErr: function (line) { console.warn(line); lastError = line; },
    // A refusal says why: the module's last line on stderr.
    onBrombelState: function (name) {
      page.show(name, name === 'refused' ? lastError.replace(/^brombel: /, '') : '');
    },
    onAbort: function (what) { if (page.state !== 'crashed') page.show('crashed', String(what)); },
    // The program's return (at its first wait, where asyncify unwinds it, or at a refusal)
    // ends in emscripten's quit, which throws to leave it: nothing is left to leave by
    // then, and a fresh page's first throw costs it some 2 ms before the first picture.
    quit: function () {},
    // The page fetches and compiles the module itself, early, and so that a failure can
    // name the file.
    instantiateWasm: function (imports, receive) {
      wasm.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) {
          return { instance: instance, module: module };
        });
      }).then(function (result) {
        receive(result.instance, result.module);
      }, function (error) {
        cannotLoad('brombel.wasm', error.message);
      });
      return {};
    },
    // Files the page hands over go into the module's memory before the program starts.
    onRuntimeInitialized: function () {
      Object.keys(page.files).forEach(function (name) {
        var bytes = page.files[name];
        var path = new TextEncoder().encode(name + '\0');
        var pathAt = Module._malloc(path.length);
        Module.HEAPU8.set(path, pathAt);
        // Asked for first: the file may grow the memory, and with it HEAPU8.
        var at = Module._brombel_new_file(pathAt, bytes.length);
        Module.HEAPU8.set(bytes, at);
        Module._free(pathAt);
      });
      page.files = {};  // the module's copy is the one read from here on
      page.live = true;
      requestAnimationFrame(page.animationFrame);
    }
  };

  page.startModule = function () {
    var script = document.createElement('script');
    script.src = 'brombel.js?v=' + page.kBuild;
    script.onerror = function () {
      // The element does not say why; asking again does.
      fetch(script.src, { method: 'HEAD' }).then(function (response) {
        cannotLoad('brombel.js', response.ok ? 'it would not run' : statusOf(response));
      }, function (error) {
        cannotLoad('brombel.js', 'no answer: ' + error.message);
      });
    };
    document.body.appendChild(script);
  };
})();
