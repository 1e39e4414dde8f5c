// The page's first script, loaded from <head>: a file of the site rather than inline, so that a
// host may serve the page under a Content-Security-Policy without 'unsafe-inline'.
//
// The program's code is fetched and compiled while the page and Quellmar.js load, not once
// that script has run. Ahead of the style sheet, which a script after it would wait for.
var Module = (function () {
  var code = 'Quellmar.wasm';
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

