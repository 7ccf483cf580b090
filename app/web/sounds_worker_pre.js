// The worker's wasm comes from the page (which keeps it in the offline copy) as its first message.
Module.instantiateWasm = function (imports, done) {
  self.onmessage = function (m) {
    WebAssembly.instantiate(m.data, imports).then(function (out) { done(out.instance, out.module); });
  };
  return {};
};
