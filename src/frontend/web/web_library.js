// The page's side of the web front end: what the program calls to show a frame,
// to give the browser its turn, and to tell the page about files and its end.
// The page (page/retroray.js) supplies Module.canvas and the on... handlers.
mergeInto(LibraryManager.library, {
  // A turn for the browser as short as it allows: a message posted to itself
  // comes back as the next task, without the clamping that nested timers get.
  retroray_yield: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      var channel = new MessageChannel();
      channel.port1.onmessage = function() {
        channel.port1.close();
        wakeUp();
      };
      channel.port2.postMessage(0);
    });
  },

  // width x height RGBA pixels into the canvas, which takes the mode's size.
  // Text mode (0 x 0, the program's end) leaves the canvas black.
  retroray_show_frame: function(rgba, width, height) {
    var canvas = Module.canvas;
    if (width === 0 || height === 0) {
      var blank = canvas.getContext('2d');
      blank.fillStyle = '#000';
      blank.fillRect(0, 0, canvas.width, canvas.height);
      return;
    }
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      Module.frameImage = null;
    }
    var context = canvas.getContext('2d');
    if (!Module.frameImage) Module.frameImage = context.createImageData(width, height);
    Module.frameImage.data.set(HEAPU8.subarray(rgba, rgba + width * height * 4));
    context.putImageData(Module.frameImage, 0, 0);
  },

  // True while the program waits for input (the editor idles, a finished
  // render waits for a key).
  retroray_set_waiting: function(waiting) {
    Module.waiting = waiting !== 0;
  },

  // The program closed a file it may have created, changed or deleted one;
  // savedPath (or 0) names a file it has just saved.
  retroray_files_changed: function(savedPath) {
    if (Module.onFilesChanged) Module.onFilesChanged(savedPath ? UTF8ToString(savedPath) : null);
  },

  retroray_program_ended: function(status) {
    if (Module.onProgramEnded) Module.onProgramEnded(status);
  },
});
