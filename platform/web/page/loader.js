// The page's first script, loaded from <head>: a file of the site rather than inline, so that a
// host may serve the page under a Content-Security-Policy without 'unsafe-inline'.
//
// The program's code is fetched and compiled while the page and Quellmar.js load, not once
// that script has run. Ahead of the style sheet, which a script after it would wait for.
var Module = (function () {
  // The build names this script loader.js?v=<build> and so each file it refers to; the wasm
  // carries the same tag, which tells the service worker which build's file the page wants.
  var script = document.currentScript;
  var code = 'Quellmar.wasm' + (script ? new URL(script.src).search : '');
  var compile = function () {
    var response = fetch(code, {credentials: 'same-origin'});
    var bytes = function () {
      return response.then(function (r) { return r.arrayBuffer(); }).then(WebAssembly.compile);
    };
    // A server that gives the file another type than application/wasm: compiled from its bytes.
    return WebAssembly.compileStreaming
        ? WebAssembly.compileStreaming(response.then(function (r) { return r.clone(); })).catch(bytes)
        : bytes();
  };
  var compiled = typeof WebAssembly === 'object' ? compile() : null;
  var module = {};
  if (compiled) {
    module.instantiateWasm = function (imports, done) {
      compiled.then(function (m) { return WebAssembly.instantiate(m, imports); }).then(
        function (instance) { done(instance); },
        function (e) {
          console.error(code + ': ' + e);
          if (module.onAbort) module.onAbort(e);
        });
      return {};
    };
  }
  return module;
})();

// The service worker keeps the site for playing offline. Registered once the game first waits
// for the player (the page's data-quellmar leaves "busy"), so that the worker's copy of the
// files does not compete with the start. Browsers offer it only to HTTPS and localhost.
if ('serviceWorker' in navigator) {
  (function () {
    var root = document.documentElement;
    var watch = new MutationObserver(function () {
      if (root.dataset.quellmar === 'busy') return;
      watch.disconnect();
      navigator.serviceWorker.register('service-worker.js').catch(function (e) {
        console.warn('Quellmar: no offline copy: ' + e);
      });
    });
    watch.observe(root, {attributes: true, attributeFilter: ['data-quellmar']});
  })();
}
