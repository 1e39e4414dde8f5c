// The system's temporary folder as /tmp of the test, where the ranking tests make their
// folders: node's file system mounted there (NODEFS), so they write real files. NODERAWFS
// would serve all paths, but this Emscripten's NODERAWFS duplicates a descriptor by opening
// its path again with the flags it was made with, and so fails with EEXIST on a file created
// with O_EXCL, as every save's temporary file is.
Module['preRun'] = (Module['preRun'] || []).concat(function () {
  FS.mount(NODEFS, {root: require('os').tmpdir()}, '/tmp');
});
