// The page around the desktop: it draws what the module presents, reports
// the stage's size and the person's mouse and keyboard to it, and keeps the
// working folder (/desk) in the browser's IndexedDB.
"use strict";

(function () {
  const stage = document.getElementById("stage");
  const screen = document.getElementById("screen");
  const picture = document.getElementById("picture");
  const statusLine = document.getElementById("status");
  const recordButton = document.getElementById("record");
  const ended = document.getElementById("ended");
  const endedText = document.getElementById("ended-text");
  const pictureContext = picture.getContext("2d");
  const screenContext = screen.getContext("2d");
  const pictureData = pictureContext.createImageData(640, 350);
  const prescaled = document.createElement("canvas");
  const prescaledContext = prescaled.getContext("2d");
  const leftBit = 1, rightBit = 2;
  const folder = "/desk";
  let waker = null;      // resolves the module's wait when input arrives
  let heldButtons = 0;   // buttons this page saw go down and not yet up

  function say(text, isError) {
    statusLine.textContent = text;
    statusLine.classList.toggle("error", !!isError);
  }

  // ---- drawing: whole-pixel enlargement first, then smooth to the size ----

  // Rows first to last of the picture enlarged onto the canvas; without
  // rows, all of it. The first step is exact for a band, as the enlarged
  // copy holds whole multiples of the screen; the smooth step draws the
  // whole copy again, clipped to the band's rows on the canvas and a
  // screen row more on each side, where the smoothing reaches.
  function drawScaled(first = 0, last = 349) {
    const rows = last - first + 1;
    const factor = prescaled.height / 350;
    prescaledContext.imageSmoothingEnabled = false;
    prescaledContext.drawImage(picture, 0, first, 640, rows, 0, first * factor, prescaled.width, rows * factor);
    const rowHeight = screen.height / 350;
    const top = Math.max(0, Math.floor((first - 1) * rowHeight) - 1);
    const bottom = Math.min(screen.height, Math.ceil((last + 2) * rowHeight) + 1);
    screenContext.save();
    screenContext.beginPath();
    screenContext.rect(0, top, screen.width, bottom - top);
    screenContext.clip();
    screenContext.imageSmoothingEnabled = true;
    screenContext.imageSmoothingQuality = "high";
    screenContext.drawImage(prescaled, 0, 0, screen.width, screen.height);
    screenContext.restore();
  }

  // ---- the desktop's pointer as the canvas's cursor ------------------------

  // The cursor image as a PNG data URL, hot spot at the tip (top-left);
  // null while the pointer is painted into the picture instead.
  let cursorImage = null;

  function makeCursorImage(argb, w, h) {
    const canvas = document.createElement("canvas");
    canvas.width = w;
    canvas.height = h;
    const context = canvas.getContext("2d");
    const image = context.createImageData(w, h);
    for (let i = 0; i < w * h; ++i) {
      const p = argb[i];
      image.data.set([p >>> 16 & 255, p >>> 8 & 255, p & 255, p >>> 24], 4 * i);
    }
    context.putImageData(image, 0, 0);
    return canvas.toDataURL("image/png");
  }

  // ---- what the module calls ---------------------------------------------

  const module = {
    egadeskPlace(x, y, w, h, prescaleW, prescaleH) {
      const ratio = window.devicePixelRatio || 1;
      screen.width = Math.max(1, w);
      screen.height = Math.max(1, h);
      screen.style.left = x / ratio + "px";
      screen.style.top = y / ratio + "px";
      screen.style.width = w / ratio + "px";
      screen.style.height = h / ratio + "px";
      prescaled.width = Math.max(1, prescaleW);
      prescaled.height = Math.max(1, prescaleH);
      drawScaled();
    },
    egadeskShow(pointer, first, last) {
      const rows = last - first + 1, start = pointer + first * 640 * 4;
      pictureData.data.set(module.HEAPU8.subarray(start, start + rows * 640 * 4), first * 640 * 4);
      pictureContext.putImageData(pictureData, 0, 0, 0, first, 640, rows);
      drawScaled(first, last);
    },
    egadeskMakeCursor(argb, w, h) {
      cursorImage = w > 0 && h > 0 ? makeCursorImage(new Uint32Array(module.HEAPU8.buffer, argb, w * h), w, h)
                                   : null;
    },
    // 0: none over the picture (the driver hides the pointer, or the
    // picture carries it), 1: the desktop's pointer.
    egadeskCursor(cursor) {
      screen.style.cursor = cursor === 1 && cursorImage ? `url("${cursorImage}") 0 0, auto` : "none";
    },
    egadeskState(state) {
      stage.dataset.state = state;
      if (state === "running") setTimeout(playNamedScript, 0);
      ended.hidden = state === "running";
      if (state === "ended") endedText.textContent = "The desktop has shut down.";
      if (state === "stopped") endedText.textContent = "The desktop stopped at start-up.";
    },
    egadeskIdle(idle) {
      stage.dataset.idle = idle ? "1" : "0";
    },
    egadeskPersist() {
      stage.dataset.saved = "0";
      module.FS.syncfs(false, (error) => {
        if (error) say("Could not keep the files in this browser: " + error, true);
        else stage.dataset.saved = "1";
      });
    },
    egadeskReplayEnded(error) {
      stage.dataset.replay = "done";
      if (error) say("The replay stopped: " + error, true);
      else say("The replay has ended; the desktop is yours from here.");
    },
    egadeskRecording(on, path, error) {
      stage.dataset.recording = on ? "on" : "off";
      recordButton.textContent = on ? "Stop recording" : "Record";
      if (error) say("The recording stopped: " + error, true);
      if (on) say("Recording; the desktop started anew.");
      if (!on && path) {
        download(module.FS.readFile(path), "text/plain", "egadesk-recording-" + timestamp() + ".txt");
        if (!error) say("The recording is saved as a script: replay it here or with egadesk-headless.");
      }
    },
    egadeskWait(timeoutMs, frame) {
      return new Promise((resolve) => {
        let timer = 0, request = 0;
        const finish = (why) => {
          if (waker === null) return;
          waker = null;
          if (timer) clearTimeout(timer);
          if (request) cancelAnimationFrame(request);
          resolve(why);
        };
        waker = () => finish(2);
        if (timeoutMs >= 0) timer = setTimeout(() => finish(0), timeoutMs);
        if (frame) request = requestAnimationFrame(() => finish(1));
      });
    },
    preRun: [() => {
      // The working folder comes back from IndexedDB before the desktop starts.
      module.FS.mkdir(folder);
      module.FS.mount(module.IDBFS, {}, folder);
      module.addRunDependency("desk");
      module.FS.syncfs(true, (error) => {
        if (error) say("Could not read the files kept in this browser: " + error, true);
        module.removeRunDependency("desk");
      });
    }],
    onRuntimeInitialized() {
      layout();
      stage.focus();
    },
    onAbort(what) {
      stage.dataset.state = "failed";
      say("The desktop could not run in this browser: " + what, true);
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  };
  // ?bench: the module loads but the desktop does not start, so a
  // benchmark can call into it (scripts/web-speed.sh).
  if (new URLSearchParams(location.search).has("bench")) module.noInitialRun = true;
  window.Module = module;

  // Calls an export with string arguments. ccall cannot be used: it takes
  // a call made while the desktop waits for the page for one that started
  // a wait of its own, and hands back a promise instead of the result.
  function callWithStrings(name, ...args) {
    const held = [];
    const converted = args.map((a) => {
      if (typeof a !== "string") return a;
      const size = module.lengthBytesUTF8(a) + 1, at = module._malloc(size);
      module.stringToUTF8(a, at, size);
      held.push(at);
      return at;
    });
    try {
      return module["_" + name](...converted);
    } finally {
      held.forEach((at) => module._free(at));
    }
  }

  function wake() {
    if (waker) waker();
  }

  // ---- the stage's size -------------------------------------------------

  function layout() {
    if (!module.calledRun) return;
    const ratio = window.devicePixelRatio || 1;
    const w = stage.clientWidth, h = stage.clientHeight;
    module._web_layout(w, h, Math.round(w * ratio), Math.round(h * ratio));
    wake();
  }
  new ResizeObserver(layout).observe(stage);

  // ---- mouse: positions relative to the stage, in CSS pixels --------------

  function stagePoint(event) {
    const r = stage.getBoundingClientRect();
    return [Math.floor(event.clientX - r.left), Math.floor(event.clientY - r.top)];
  }

  function buttonBit(event) {
    return event.button === 0 ? leftBit : event.button === 2 ? rightBit : 0;
  }

  stage.addEventListener("mousedown", (event) => {
    const bit = buttonBit(event);
    stage.focus();
    if (!module.calledRun || bit === 0 || event.target.closest("#ended")) return;
    event.preventDefault();
    heldButtons |= bit;
    module._web_button(...stagePoint(event), bit, 1);
    wake();
  });
  // Moves and releases are followed beyond the stage while a button is
  // held, so a drag that leaves it ends where the pointer let go.
  window.addEventListener("mouseup", (event) => {
    const bit = buttonBit(event);
    if (!module.calledRun || (heldButtons & bit) === 0) return;
    heldButtons &= ~bit;
    module._web_button(...stagePoint(event), bit, 0);
    wake();
  });
  window.addEventListener("mousemove", (event) => {
    if (!module.calledRun) return;
    if (heldButtons === 0 && !stage.contains(event.target)) return;
    module._web_move(...stagePoint(event));
    wake();
  });
  stage.addEventListener("contextmenu", (event) => event.preventDefault());
  window.addEventListener("blur", () => {
    if (!module.calledRun) return;
    heldButtons = 0;
    module._web_release_buttons();
    wake();
  });

  // ---- keyboard: the desktop's while the stage has the focus ---------------

  stage.addEventListener("keydown", (event) => {
    if (!module.calledRun || event.isComposing) return;
    const taken = callWithStrings("web_key", event.key, event.ctrlKey, event.altKey, event.metaKey);
    if (taken) event.preventDefault();
    wake();
  });

  // ---- the controls ----------------------------------------------------

  function restart() {
    ended.hidden = true;
    module._web_restart();
    wake();
    stage.focus();
  }
  document.getElementById("restart").addEventListener("click", restart);
  document.getElementById("again").addEventListener("click", restart);

  document.getElementById("fullscreen").addEventListener("click", () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else stage.requestFullscreen().then(() => stage.focus(), (error) => say("No fullscreen: " + error, true));
  });

  function timestamp() {
    return new Date().toISOString().replace(/[:.]/g, "-");
  }

  function download(bytes, type, name) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], { type }));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  // ---- Save video: the picture as the person sees it, with the browser's
  // own encoder; the desktop goes on as it was. Turns: off, recording (the
  // button says "Stop video"), then the file is saved and it is off again.
  const videoButton = document.getElementById("video");
  const videoTypes = ["video/webm;codecs=vp9", "video/webm;codecs=vp8", "video/webm"];
  let video = null;  // the MediaRecorder while a video is being made

  function startVideo() {
    if (typeof MediaRecorder === "undefined" || !screen.captureStream) {
      say("This browser cannot record video; Record writes the session as a script instead.", true);
      return;
    }
    const mimeType = videoTypes.find((type) => MediaRecorder.isTypeSupported(type));
    const chunks = [];
    video = new MediaRecorder(screen.captureStream(), mimeType ? { mimeType } : undefined);
    video.addEventListener("dataavailable", (event) => { if (event.data.size > 0) chunks.push(event.data); });
    video.addEventListener("stop", () => {
      module._web_video(0);
      wake();
      download(new Blob(chunks, { type: "video/webm" }), "video/webm", "egadesk-" + timestamp() + ".webm");
      say("The video is saved.");
      video = null;
      videoButton.textContent = "Save video";
      stage.dataset.video = "off";
    });
    // The picture carries the pointer while the video is made: the canvas's
    // cursor is not part of what the canvas records.
    module._web_video(1);
    wake();
    video.start(1000);  // a piece every second, so a long video is not held as one
    videoButton.textContent = "Stop video";
    stage.dataset.video = "on";
    say("Recording a video of the picture; press Stop video to save it.");
  }

  videoButton.addEventListener("click", () => {
    if (video) video.stop();
    else startVideo();
    stage.focus();
  });

  document.getElementById("screenshot").addEventListener("click", () => {
    const path = module.UTF8ToString(module._web_screenshot());
    download(module.FS.readFile(path), "image/png", "egadesk-" + timestamp() + ".png");
    stage.focus();
  });

  recordButton.addEventListener("click", () => {
    const on = stage.dataset.recording !== "on";
    module._web_record(on ? 1 : 0);
    wake();
    stage.focus();
  });

  document.getElementById("restore").addEventListener("click", () => {
    module._web_restore_examples();
    say("KAV.CFG and the example programs are back; they count from the next start.");
  });

  // ---- replays: scripts in the headless runner's format --------------------

  // ?script=NAME plays a script of the working folder (tour.txt comes with
  // the examples), or else one fetched from beside the page. It waits for
  // the first start, which fills the folder on a first visit.
  let namedScriptDone = false;
  function playNamedScript() {
    if (namedScriptDone) return;
    namedScriptDone = true;
    const named = new URLSearchParams(location.search).get("script");
    const kept = named && !/[/\\]/.test(named) && folder + "/" + named;
    if (kept && module.FS.analyzePath(kept).exists) {
      try {
        say(replay(named, module.FS.readFile(kept)));
      } catch (error) {
        say(error.message, true);
      }
    } else if (named) {
      fetch(named).then((response) => {
        if (!response.ok) throw new Error(named + ": " + response.status + " " + response.statusText);
        return response.arrayBuffer();
      }).then((buffer) => say(replay(named, new Uint8Array(buffer)))).catch((error) => say(error.message, true));
    }
  }

  // Starts the desktop anew playing the script; returns what to tell the
  // person, and throws when the script is refused.
  function replay(name, bytes) {
    const path = "/tmp/replay.txt";
    module.FS.writeFile(path, bytes);
    const error = module.UTF8ToString(callWithStrings("web_replay", path));
    if (error) throw new Error(name + ": " + error);
    stage.dataset.replay = "playing";
    ended.hidden = true;
    wake();
    stage.focus();
    return "Replaying " + name + "…";
  }

  // ---- files: program files, KAV.CFG, scripts -------------------------------

  // A program file is kept under its name in capitals, as the Load dialog
  // asks for it: up to eight characters before ".ZEP".
  function addFile(file) {
    return file.arrayBuffer().then((buffer) => {
      const bytes = new Uint8Array(buffer);
      const name = file.name.toUpperCase();
      const program = /^([^./\\ ]{1,8})\.ZEP$/.exec(name);
      if (name === "KAV.CFG") {
        module.FS.writeFile(folder + "/KAV.CFG", bytes);
        return "KAV.CFG replaced; it counts from the next start.";
      }
      if (/\.TXT$/.test(name)) return replay(file.name, bytes);
      if (!program) {
        throw new Error(file.name + ": not a program file (NAME.ZEP, up to 8 characters), a KAV.CFG " +
                        "or a script (.txt)");
      }
      const target = folder + "/" + name;
      const replaced = module.FS.analyzePath(target).exists;
      module.FS.writeFile(target, bytes);
      return name + (replaced ? " replaced" : " added") + ": type " + program[1] + " into the Load dialog.";
    });
  }

  function addFiles(files) {
    const list = Array.from(files);
    if (list.length === 0) return;
    Promise.all(list.map(addFile))
      .then((messages) => {
        module.egadeskPersist();
        say(messages.join(" "));
      }, (error) => say(error.message, true));
  }

  const chooser = document.getElementById("files");
  chooser.addEventListener("change", () => {
    addFiles(chooser.files);
    chooser.value = "";
    stage.focus();
  });
  stage.addEventListener("dragover", (event) => {
    event.preventDefault();
    stage.classList.add("dropping");
  });
  stage.addEventListener("dragleave", () => stage.classList.remove("dropping"));
  stage.addEventListener("drop", (event) => {
    event.preventDefault();
    stage.classList.remove("dropping");
    addFiles(event.dataTransfer.files);
    stage.focus();
  });
})();
