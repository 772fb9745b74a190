// The page's side of the web front end: what the program calls to show a frame,
// to give the browser its turn, and to tell the page about its state, files and
// end. The page (page/page.js) supplies Module.frame (a canvas of the mode's
// size), Module.present and the on... handlers.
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

  // width x height RGBA pixels into the frame, which takes the mode's size,
  // then onto the screen. Text mode (0 x 0, the program's end) leaves the
  // frame black.
  retroray_show_frame: function(rgba, width, height) {
    var frame = Module.frame;
    var context = frame.getContext('2d');
    if (width === 0 || height === 0) {
      context.fillStyle = '#000';
      context.fillRect(0, 0, frame.width, frame.height);
    } else {
      if (frame.width !== width || frame.height !== height) {
        frame.width = width;
        frame.height = height;
        Module.frameImage = null;
      }
      if (!Module.frameImage) Module.frameImage = context.createImageData(width, height);
      Module.frameImage.data.set(HEAPU8.subarray(rgba, rgba + width * height * 4));
      context.putImageData(Module.frameImage, 0, 0);
    }
    Module.present();
  },

  // True while the program waits for input (the editor idles, a finished
  // render waits for a key).
  retroray_set_waiting: function(waiting) {
    Module.waiting = waiting !== 0;
  },

  // What the program does: "editor", "busy" or "picture".
  retroray_set_state: function(state) {
    if (Module.onState) Module.onState(UTF8ToString(state));
  },

  retroray_show_pass: function(pass, passes) {
    if (Module.onPass) Module.onPass(pass, passes);
  },

  // Esc in the editor with changes not saved: the page asks, and calls
  // _retroray_leave_confirmed when the user means it.
  retroray_ask_leave: function() {
    if (Module.onAskLeave) Module.onAskLeave();
  },

  // The program closed a file it may have created, changed or deleted one;
  // savedPath (or 0) names a file it has just saved.
  retroray_files_changed: function(savedPath) {
    if (Module.onFilesChanged) Module.onFilesChanged(savedPath ? UTF8ToString(savedPath) : null);
  },

  // A save to a name outside the kept folder, refused.
  retroray_save_refused: function(name) {
    if (Module.onSaveRefused) Module.onSaveRefused(UTF8ToString(name));
  },

  // The camera the page's address gives (Module.startCamera, the words of
  // camera=, or empty) into size bytes at out.
  retroray_start_camera: function(out, size) {
    stringToUTF8(Module.startCamera || '', out, size);
  },

  retroray_program_ended: function(status) {
    if (Module.onProgramEnded) Module.onProgramEnded(status);
  },
});
