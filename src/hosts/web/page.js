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
  let stageOrigin = null;  // where the stage begins on the page, once read (stagePoint)

  function say(text, isError) {
    forgetStageOrigin();  // the status line may now take more or fewer rows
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

  // The cursor's images as PNG data URLs, hot spot at the tip (top-left):
  // the arrow at the picture's size, and a smaller one where the browser
  // refuses that one at the page's edges; none while the pointer is
  // painted into the picture instead.
  const cursorImages = [null, null];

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
    egadeskMakeCursor(choice, argb, w, h) {
      cursorImages[choice] = w > 0 && h > 0
        ? makeCursorImage(new Uint32Array(module.HEAPU8.buffer, argb, w * h), w, h) : null;
    },
    // 0: none over the picture (the driver hides the pointer, or the
    // picture carries it), 1: the desktop's pointer, 2: the page's own.
    egadeskCursor(cursor) {
      const images = cursorImages.filter((image) => image !== null).map((image) => `url("${image}") 0 0, `);
      screen.style.cursor = cursor === 2 ? "" : cursor === 1 && cursorImages[0] ? images.join("") + "auto" : "none";
    },
    egadeskState(state) {
      stage.dataset.state = state;
      if (state === "running") setTimeout(playNamedScript, 0);
      ended.hidden = state === "running";
      if (state === "ended") endedText.textContent = "The desktop has shut down.";
      if (state === "stopped") endedText.textContent = "The desktop stopped at start-up.";
    },
    egadeskFieldFocus(focused) {
      // A tap into a text field of the desktop brings the keyboard up by
      // itself, and it goes down when the field lets the keys go.
      if (focused && lastTouched && document.activeElement !== typing) raiseKeyboard(true);
      if (!focused && raisedForField && document.activeElement === typing) lowerKeyboard();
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
      const name = replayName;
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
        recordingPath = path;
        if (shareWhenStopped) {
          shareWhenStopped = false;
          share(module.FS.readFile(path));
          return;
        }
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
  new ResizeObserver(() => {
    forgetStageOrigin();
    layout();
  }).observe(stage);

  // ---- the pointer: positions relative to the stage, in CSS pixels ---------
  // Pointer Events bring mouse, pen and touch along one path; a mouse or
  // pen reports its buttons as they are, a finger through the gestures
  // below.

  // Where the stage begins on the page. Reading it makes the browser bring
  // its layout up to date, which every move of the mouse would pay for, so
  // moves use the place last read; it is read again after anything that
  // may have moved the stage (its size or the bar's changed, the page
  // scrolled or was resized, the status line changed) and at every press
  // and release, which must land where the person pressed.
  function forgetStageOrigin() {
    stageOrigin = null;
  }
  new ResizeObserver(forgetStageOrigin).observe(document.getElementById("bar"));
  window.addEventListener("scroll", forgetStageOrigin, { capture: true, passive: true });
  window.addEventListener("resize", forgetStageOrigin);

  function stagePoint(event) {
    if (stageOrigin === null) {
      const r = stage.getBoundingClientRect();
      stageOrigin = [r.left, r.top];
    }
    return [Math.floor(event.clientX - stageOrigin[0]), Math.floor(event.clientY - stageOrigin[1])];
  }

  function pressPoint(event) {
    forgetStageOrigin();
    return stagePoint(event);
  }

  function buttonBit(event) {
    return event.button === 0 ? leftBit : event.button === 2 ? rightBit : 0;
  }

  function sendButton(point, bit, down) {
    if (down) heldButtons |= bit;
    else heldButtons &= ~bit;
    module._web_button(point[0], point[1], bit, down ? 1 : 0);
    wake();
  }

  // A finger has no cursor: while the last input on the picture came from
  // one, the picture carries the desktop's pointer; a mouse or pen that
  // moves again takes the canvas's cursor back.
  let fingerLast = false;
  function inputFromFinger(finger) {
    if (finger === fingerLast || !module.calledRun) return;
    fingerLast = finger;
    module._web_finger(finger ? 1 : 0);
  }

  function sendMove(point) {
    module._web_move(point[0], point[1]);
    wake();
  }

  // While the phone's keyboard is up its field keeps the focus; otherwise
  // the stage takes it, so keys go to the desktop.
  function focusStage() {
    if (document.activeElement !== typing) stage.focus();
  }

  stage.addEventListener("pointerdown", (event) => {
    if (event.pointerType === "touch") {
      touchDown(event);
      return;
    }
    const bit = buttonBit(event);
    lastTouched = false;
    inputFromFinger(false);
    focusStage();
    if (!module.calledRun || bit === 0 || event.target.closest("#ended")) return;
    event.preventDefault();
    sendButton(pressPoint(event), bit, true);
  });
  // Moves and releases are followed beyond the stage while a button is
  // held, so a drag that leaves it ends where the pointer let go. A second
  // button pressed or let go while one is held comes as a move whose
  // `button` names it.
  window.addEventListener("pointerup", (event) => {
    if (event.pointerType === "touch") {
      touchUp(event);
      return;
    }
    const bit = buttonBit(event);
    if (!module.calledRun || (heldButtons & bit) === 0) return;
    sendButton(pressPoint(event), bit, false);
  });
  window.addEventListener("pointermove", (event) => {
    if (event.pointerType === "touch") {
      touchMove(event);
      return;
    }
    if (!module.calledRun) return;
    if (heldButtons === 0 && !stage.contains(event.target)) return;
    inputFromFinger(false);
    const bit = buttonBit(event);
    if (bit !== 0) {
      const down = (event.buttons & (bit === leftBit ? 1 : 2)) !== 0;
      if (down !== ((heldButtons & bit) !== 0)) sendButton(pressPoint(event), bit, down);
    }
    sendMove(stagePoint(event));
  });
  window.addEventListener("pointercancel", (event) => {
    if (event.pointerType === "touch") touchCancel(event);
  });
  stage.addEventListener("contextmenu", (event) => event.preventDefault());
  window.addEventListener("blur", () => {
    if (!module.calledRun) return;
    heldButtons = 0;
    touch = null;
    module._web_release_buttons();
    wake();
  });

  // ---- touch: a finger is not a mouse ----------------------------------------
  // A touch on the picture goes through these states, one gesture at a time:
  //   pending    a finger is down; the pointer jumped there, no button yet;
  //   tap        it lifted before moving or holding: a left press and
  //              release where it touched;
  //   pressing   it moved more than touchSlop: the left button went down
  //              where it touched and stays there for dragPressMs, so a
  //              window the press first brings to the front is then taken
  //              by its title bar, as a mouse's press that waits;
  //   dragging   then the pointer follows the finger until it lifts;
  //   holding    it stayed touchHoldMs without moving: the right button went
  //              down (the menu opens) and lets go when it lifts; the next
  //              tap chooses;
  //   twoFingers a second finger touched while pending: when one lifts, a
  //              right press and release where the first touched (nothing
  //              if a finger moved: a pinch is no click);
  //   ending     after a gesture that a finger spoilt, until all have lifted.
  const touchHoldMs = 500;  // as long as phones take for a long press
  const touchSlop = 10;     // CSS pixels a finger may wander and still tap
  const dragPressMs = 80;   // as long as a person's click holds the button
  let touch = null;         // { state, fingers: Map id -> {start, moved}, start, last, timer }

  function touchDown(event) {
    if (!module.calledRun || event.target !== screen) return;
    event.preventDefault();
    lastTouched = true;
    inputFromFinger(true);
    showKeyboardControl();
    const point = pressPoint(event);
    if (touch === null) {
      touch = { state: "pending", fingers: new Map(), start: point, last: point, timer: 0 };
      touch.fingers.set(event.pointerId, { start: point, moved: false });
      touch.timer = setTimeout(touchHeld, touchHoldMs);
      focusStage();
      sendMove(point);
      return;
    }
    // Another finger counts only while the first has done nothing yet; one
    // that touches during a drag or a long press is let be.
    if (touch.state !== "pending" && touch.state !== "twoFingers") return;
    touch.fingers.set(event.pointerId, { start: point, moved: false });
    clearTimeout(touch.timer);
    touch.state = "twoFingers";
  }

  function touchHeld() {
    if (touch === null || touch.state !== "pending") return;
    touch.state = "holding";
    sendButton(touch.start, rightBit, true);
  }

  function touchMove(event) {
    const finger = touch && touch.fingers.get(event.pointerId);
    if (!finger) return;
    const point = stagePoint(event);
    if (Math.hypot(point[0] - finger.start[0], point[1] - finger.start[1]) > touchSlop) finger.moved = true;
    touch.last = point;
    if (touch.state === "pending" && finger.moved) {
      clearTimeout(touch.timer);
      touch.state = "pressing";
      sendButton(touch.start, leftBit, true);
      touch.timer = setTimeout(touchFollows, dragPressMs);
    }
    if (touch.state === "twoFingers" && finger.moved) touch.state = "ending";
    if (touch.state === "dragging" || touch.state === "holding") sendMove(point);
  }

  // The drag's press has lasted long enough: the pointer catches up.
  function touchFollows() {
    if (touch === null || touch.state !== "pressing") return;
    touch.state = "dragging";
    sendMove(touch.last);
  }

  function touchUp(event) {
    if (!touch || !touch.fingers.has(event.pointerId)) return;
    touch.fingers.delete(event.pointerId);
    const point = pressPoint(event);
    if (touch.state === "pending") {
      clearTimeout(touch.timer);
      sendButton(touch.start, leftBit, true);
      sendButton(touch.start, leftBit, false);
    }
    if (touch.state === "pressing" || touch.state === "dragging") {
      clearTimeout(touch.timer);
      sendButton(point, leftBit, false);
    }
    if (touch.state === "holding") sendButton(point, rightBit, false);
    if (touch.state === "twoFingers") {
      sendButton(touch.start, rightBit, true);
      sendButton(touch.start, rightBit, false);
    }
    touch.state = "ending";
    if (touch.fingers.size === 0) touch = null;
  }

  // The browser took the touch back (a system gesture): whatever it held
  // lets go.
  function touchCancel(event) {
    if (!touch || !touch.fingers.has(event.pointerId)) return;
    clearTimeout(touch.timer);
    touch = null;
    heldButtons = 0;
    module._web_release_buttons();
    wake();
  }

  // ---- keyboard: the desktop's while the stage has the focus ---------------

  stage.addEventListener("keydown", (event) => {
    if (!module.calledRun || event.isComposing) return;
    const taken = callWithStrings("web_key", event.key, event.ctrlKey, event.altKey, event.metaKey);
    if (taken) event.preventDefault();
    wake();
  });

  // ---- typing on a phone -----------------------------------------------------
  // A phone brings up its keyboard for a focused text field only, so a
  // hidden one takes its typing. Phone keyboards often send no usable
  // keydown (the key is "Unidentified"); what they type comes as
  // beforeinput, or, for a word still being composed, only as the field's
  // new text, handed on as the difference from what the desktop was given.
  // The field keeps one blank, so Backspace has something to delete and is
  // reported even when the desktop's field is empty.
  const typing = document.getElementById("typing");
  const keyboardButton = document.getElementById("keyboard");
  const escButton = document.getElementById("esc");
  const blank = " ";
  let given = blank;          // the hidden field's text as the desktop was given it
  let lastTouched = false;    // the last press on the picture was a finger's
  let raisedForField = false; // the keyboard came up because a desktop field took the keys

  function showKeyboardControl() {
    keyboardButton.hidden = false;
    escButton.hidden = false;
  }
  if (navigator.maxTouchPoints > 0 || matchMedia("(any-pointer: coarse)").matches) showKeyboardControl();

  function clearTyping() {
    typing.value = given = blank;
    typing.setSelectionRange(blank.length, blank.length);
  }

  function raiseKeyboard(forField) {
    raisedForField = forField;
    clearTyping();
    typing.focus({ preventScroll: true });
  }

  function lowerKeyboard() {
    raisedForField = false;
    typing.blur();
    stage.focus({ preventScroll: true });
  }

  keyboardButton.addEventListener("click", () => {
    if (document.activeElement === typing) lowerKeyboard();
    else raiseKeyboard(false);
  });

  // Esc leaves the phone's keyboard up: a press on it takes no focus.
  escButton.addEventListener("pointerdown", (event) => event.preventDefault());
  escButton.addEventListener("click", () => typeKey("Escape"));

  // A key as KeyboardEvent.key names it, without modifiers.
  function typeKey(key) {
    if (!module.calledRun) return;
    callWithStrings("web_key", key === "\n" ? "Enter" : key, false, false, false);
    wake();
  }

  typing.addEventListener("keydown", (event) => {
    if (!module.calledRun || event.isComposing || event.key === "Unidentified" || event.key === "Process") return;
    const taken = callWithStrings("web_key", event.key, event.ctrlKey, event.altKey, event.metaKey);
    if (taken) event.preventDefault();
    wake();
  });
  typing.addEventListener("beforeinput", (event) => {
    if (!event.cancelable || event.isComposing) return;  // seen as the field's new text
    const kind = event.inputType;
    const keys = kind === "insertText" ? Array.from(event.data || "")
      : kind === "deleteContentBackward" ? ["Backspace"]
      : kind === "insertLineBreak" || kind === "insertParagraph" ? ["Enter"] : null;
    if (keys === null) return;
    event.preventDefault();
    keys.forEach(typeKey);
  });
  typing.addEventListener("input", (event) => {
    const was = Array.from(given), now = Array.from(typing.value);
    let same = 0;
    while (same < was.length && same < now.length && was[same] === now[same]) ++same;
    for (let i = same; i < was.length; ++i) typeKey("Backspace");
    now.slice(same).forEach(typeKey);
    given = typing.value;
    if (!event.isComposing) clearTyping();
  });
  // Some browsers send the composed word's last input after compositionend:
  // the field is cleared once that has been handed on.
  typing.addEventListener("compositionend", () => setTimeout(() => {
    if (typing.value === given) clearTyping();
  }, 0));

  // ---- the controls ----------------------------------------------------

  // A replay under way ends when the desktop starts anew without a script.
  function endReplayForNewStart() {
    if (stage.dataset.replay !== "playing") return;
    stage.dataset.replay = "done";
    say(replayName + " stopped: the desktop started anew.");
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
    if (on) endReplayForNewStart();
    module._web_record(on ? 1 : 0);
    wake();
    stage.focus();
  });

  document.getElementById("restore").addEventListener("click", () => {
    module._web_restore_examples();
    say("KAV.CFG and the example programs are back; they count from the next start.");
  });

  // ---- kept for use without a network ----------------------------------------

  // The service worker (sw.js) keeps the page's files once the page has
  // loaded; a new build's worker takes over from an old one while the page
  // runs, and the page says so.
  if ("serviceWorker" in navigator && /^https?:$/.test(location.protocol)) {
    const hadWorker = navigator.serviceWorker.controller !== null;
    navigator.serviceWorker.addEventListener("controllerchange", () => {
      if (hadWorker) say("A new build of this page is kept: reload the page to use it.");
    });
    window.addEventListener("load", () => {
      navigator.serviceWorker.register("sw.js").then(
        (registration) => { stage.dataset.kept = registration.active ? "1" : "0"; },
        (error) => console.warn("the page is not kept for use without a network: " + error));
      navigator.serviceWorker.ready.then(() => { stage.dataset.kept = "1"; });
    });
  }

  // ---- a session as a link -------------------------------------------------
  // Share makes the recording into a link whose fragment holds the script,
  // deflated and in base64url: #script=... Opening it replays the script
  // and hands the desktop over, as ?script= does. The fragment never goes
  // to a server, so the limit is what a link survives on its way through
  // mail, chats and the places it is pasted: linkLimit characters, the
  // whole link, longer ones are offered as the file instead. A minute or two
  // of ordinary use fits.
  const linkLimit = 8192;
  const linkPrefix = "#script=";
  const largestScript = 16 << 20;  // the runner refuses longer scripts too
  let recordingPath = "";
  let shareWhenStopped = false;

  function base64url(bytes) {
    let text = "";
    for (let at = 0; at < bytes.length; at += 0x8000) text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
    return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  }

  function fromBase64url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new Error("The link's session is broken: it is not base64url.");
    try {
      return Uint8Array.from(atob(text.replace(/-/g, "+").replace(/_/g, "/")), (c) => c.charCodeAt(0));
    } catch {
      throw new Error("The link's session is broken: it is cut short.");
    }
  }

  async function deflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream("deflate"));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // Unpacks at most largestScript bytes, so a small link cannot fill the
  // memory.
  async function inflate(bytes) {
    const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("deflate")).getReader();
    const parts = [];
    let size = 0;
    try {
      for (let part; !(part = await reader.read()).done;) {
        size += part.value.length;
        if (size > largestScript) throw new Error("The link's session is larger than 16 MiB unpacked.");
        parts.push(part.value);
      }
    } catch (error) {
      reader.cancel().catch(() => {});
      if (error.message.startsWith("The link's")) throw error;
      throw new Error("The link's session is broken: it does not unpack.");
    }
    return new Uint8Array(await new Blob(parts).arrayBuffer());
  }

  function showLink(link) {
    say("The session is this link: ");
    const anchor = document.createElement("a");
    anchor.id = "shared";
    anchor.href = link;
    anchor.target = "_blank";
    anchor.textContent = "open or copy it";
    statusLine.append(anchor, ` (${link.length} characters)`);
    if (navigator.clipboard) navigator.clipboard.writeText(link).then(() => anchor.after(", copied"), () => {});
  }

  async function share(bytes) {
    try {
      const link = location.origin + location.pathname + linkPrefix + base64url(await deflate(bytes));
      if (link.length <= linkLimit) {
        showLink(link);
        return;
      }
      download(bytes, "text/plain", "egadesk-recording-" + timestamp() + ".txt");
      say(`The recording is too long for a link (${link.length} characters, at most ${linkLimit}): ` +
          "it is saved as a file instead, which Add files… replays.", true);
    } catch (error) {
      say("No link could be made: " + error.message, true);
    }
  }

  document.getElementById("share").addEventListener("click", () => {
    if (stage.dataset.recording === "on") {
      shareWhenStopped = true;
      module._web_record(0);
      wake();
    } else if (recordingPath && module.FS.analyzePath(recordingPath).exists) {
      share(module.FS.readFile(recordingPath));
    } else {
      say("Record a session first: Share makes the recording into a link.", true);
    }
  });

  // The script a link holds, unpacked as the page loads: a promise of
  // { bytes } or { error } (null without one).
  function linkedScript() {
    if (!location.hash.startsWith(linkPrefix)) return null;
    return Promise.resolve(location.hash.slice(linkPrefix.length)).then(fromBase64url).then(inflate)
      .then((bytes) => ({ bytes }), (error) => ({ error }));
  }

  function playLinkedScript(unpacking) {
    unpacking.then(({ bytes, error }) => {
      if (error) throw error;
      say(replay("The link's session", bytes, true));
    }).catch((error) => say(error.message, true));
  }

  let linked = linkedScript();
  window.addEventListener("hashchange", () => {
    if ((linked = linkedScript()) && stage.dataset.state !== "loading") playLinkedScript(linked);
  });

  // ---- replays: scripts in the headless runner's format --------------------

  // ?script=NAME plays a script of the working folder (tour.txt comes with
  // the examples), or else one fetched from beside the page. It waits for
  // the first start, which fills the folder on a first visit. A link's
  // #script= plays instead when there is one.
  let namedScriptDone = false;
  let replayName = "";  // "The replay of tour.txt", for what the status line says of it
  function playNamedScript() {
    if (namedScriptDone) return;
    namedScriptDone = true;
    if (linked) {
      playLinkedScript(linked);
      return;
    }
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
  // person, and throws when the script is refused. A script from a link may
  // not write files.
  function replay(name, bytes, fromLink = false) {
    const path = "/tmp/replay.txt";
    module.FS.writeFile(path, bytes);
    const error = module.UTF8ToString(callWithStrings("web_replay", path, fromLink ? 1 : 0));
    if (error) throw new Error(name + ": " + error);
    stage.dataset.replay = "playing";
    replayName = fromLink ? "The replay of the link's session" : "The replay of " + name;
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
