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

  // The desktop cannot run: the stage says why instead of "Loading…".
  function fail(text) {
    stage.dataset.state = "failed";
    stage.dataset.reason = text;
    say(text, true);
  }

  // ---- drawing: whole-pixel enlargement first, then smooth to the size ----

  function drawScaled() {
    prescaledContext.imageSmoothingEnabled = false;
    prescaledContext.drawImage(picture, 0, 0, prescaled.width, prescaled.height);
    screenContext.imageSmoothingEnabled = true;
    screenContext.imageSmoothingQuality = "high";
    screenContext.drawImage(prescaled, 0, 0, screen.width, screen.height);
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
    egadeskShow(pointer) {
      pictureData.data.set(module.HEAPU8.subarray(pointer, pointer + 640 * 350 * 4));
      pictureContext.putImageData(pictureData, 0, 0);
      drawScaled();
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
    // `how`: "" when the script is over, else the desktop's end that came
    // first, which the stage then shows.
    egadeskReplayEnded(error, how) {
      stage.dataset.replay = "done";
      const name = "The replay of " + replayName;
      if (error) say(name + " stopped: " + error, true);
      else if (how === "ended") say(name + " has ended with the desktop's shut-down; \u201cStart again\u201d starts it anew.");
      else if (how === "stopped") say(name + " has ended with the desktop's stop at start-up.");
      else say(name + " has ended; the desktop is yours from here.");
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
      fail("The desktop could not run in this browser: " + what);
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

  // A replay under way ends when the desktop starts anew without a script.
  function endReplayForNewStart() {
    if (stage.dataset.replay !== "playing") return;
    stage.dataset.replay = "done";
    say("The replay of " + replayName + " stopped: the desktop started anew.");
  }

  function restart() {
    ended.hidden = true;
    endReplayForNewStart();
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

  document.getElementById("screenshot").addEventListener("click", () => {
    const path = module.UTF8ToString(module._web_screenshot());
    download(module.FS.readFile(path), "image/png", "egadesk-" + timestamp() + ".png");
    stage.focus();
  });

  recordButton.addEventListener("click", () => {
    const on = stage.dataset.recording !== "on";
    if (on) endReplayForNewStart();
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
  let replayName = "";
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
    replayName = name;
    ended.hidden = true;
    wake();
    stage.focus();
    return "Replaying " + name + ", " + module.UTF8ToString(module._web_replay_pace()) + "…";
  }

  // ---- files: program files, KAV.CFG, scripts -------------------------------

  // Copies a program file into the working folder by the rule the window
  // follows too (the module's): the name the Load dialog takes, and the file
  // it would open for that name replaced.
  function addProgram(name, bytes) {
    const path = "/tmp/added/" + name;
    module.FS.mkdirTree("/tmp/added");
    module.FS.writeFile(path, bytes);
    const taken = module._malloc(4);
    try {
      const text = module.UTF8ToString(callWithStrings("web_plan_program", path, taken));
      if (module.HEAP32[taken >> 2] === 0) return { text, refused: true };
      const target = module.UTF8ToString(module._web_program_target());
      if (target) module.FS.writeFile(folder + "/" + target, bytes);
      return { text };
    } catch (error) {
      return { text: name + " is not copied: " + error, refused: true };
    } finally {
      module._free(taken);
      module.FS.unlink(path);
    }
  }

  // Takes or refuses one file of a choice; `choice` says whether a script
  // was chosen already (one plays at a time) and whether the folder changed.
  function takeFile(file, bytes, choice) {
    const upper = file.name.toUpperCase();
    if (upper === "KAV.CFG") {
      module.FS.writeFile(folder + "/KAV.CFG", bytes);
      choice.changed = true;
      return { text: "KAV.CFG replaced; it counts from the next start." };
    }
    if (upper.endsWith(".TXT")) {
      if (choice.script) return { text: file.name + " is not played: " + choice.script + " plays", refused: true };
      try {
        const text = replay(file.name, bytes);
        choice.script = file.name;
        return { text };
      } catch (error) {
        return { text: error.message, refused: true };
      }
    }
    if (upper.endsWith(".ZEP")) {
      const answer = addProgram(file.name, bytes);
      choice.changed ||= !answer.refused;
      return answer;
    }
    return { text: file.name + " is neither a program file (.ZEP), a KAV.CFG nor a script (.txt)", refused: true };
  }

  // Each file of a choice is taken or refused on its own; what was taken is
  // kept, and the status line has a line for every file.
  function addFiles(files) {
    const list = Array.from(files);
    if (list.length === 0) return;
    Promise.all(list.map((file) => file.arrayBuffer().then((buffer) => new Uint8Array(buffer), (error) => error)))
      .then((contents) => {
        const choice = { script: "", changed: false };
        const answers = list.map((file, i) => contents[i] instanceof Uint8Array
          ? takeFile(file, contents[i], choice)
          : { text: file.name + " cannot be read: " + contents[i].message, refused: true });
        if (choice.changed) module.egadeskPersist();
        say(answers.map((a) => a.text).join("\n"), answers.some((a) => a.refused));
      });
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

  // ---- the module ----------------------------------------------------------

  // Its WebAssembly file is fetched, which a page opened from the file
  // system may not do: the page says how to serve it instead.
  if (location.protocol === "file:") {
    fail("This page must be served by a web server, not opened as a file: run scripts/web.sh serve " +
         "and open the address it prints.");
  } else {
    const script = document.createElement("script");
    script.src = "egadesk.js";
    script.onerror = () => fail("egadesk.js could not be loaded from " + location.href);
    document.body.append(script);
  }
})();
