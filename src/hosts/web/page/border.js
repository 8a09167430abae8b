// The whole border with the WebAssembly module: every callback the module
// makes (Module.egadesk*, from the EM_JS functions of main.cpp) and every
// export the page calls (the web_* functions), with the conversions of
// strings and memory. No other module of the page touches the module.
//
// A callback hands its work to the page's job that registers for it in
// `on`; the start-up module loads the module once every job has.
//
// Sections:
//   the callbacks   `on`, the answers the jobs register, and `callbacks`,
//                   what the module calls
//   the module      loading it (prepare), whether it runs, waking its wait
//   what the page calls   layout, pointer and keys in the page's steps,
//                   the controls' requests, programs, the checker, screenshots
//   the working folder    reading, listing, writing and keeping its files,
//                   saved states

let module = null;  // the Emscripten module, once load() has made it
let waker = null;   // resolves the module's wait when input arrives

// The page's answers to the module's callbacks, set by the jobs that own
// them (sealed: a misspelt name fails where it is set).
// ---- the callbacks -----------------------------------------------------------

export const on = Object.seal({
  place: null,        // (x, y, w, h) in device pixels
  show: null,         // (picture, its parts, canvas, its parts): ImageData over the module's pixels, parts x, y, w, h in an Int32Array
  makeCursor: null,   // (choice, argb pixels as Uint32Array or null, w, h)
  cursor: null,       // (0 none, 1 the desktop's pointer, 2 the page's own)
  state: null,        // ("running" | "ended" | "stopped")
  fieldFocus: null,   // (focused)
  idle: null,         // (idle)
  persisting: null,   // () the working folder is being written to the browser
  persisted: null,    // (error or null)
  keptGrew: null,     // (bytes) the kept session is that long now, and not yet in the browser
  keptSetAside: null, // (text) the kept session could not be resumed, or is not kept
  folderRead: null,   // (error or null) the working folder came back
  replayEnded: null,  // (error, how, note): note, what a link's replay read that the link does not name
  recording: null,    // (on, path, error)
  said: null,         // (text) what the desktop did without showing it (a Load with no window slot)
  desk: null,         // (JSON text) the desk changed: the tables, the focus, the menu (web/desk.cpp)
  ready: null,        // () the module runs
  abort: null,        // (what)
});

// Whether the display frame under way has seen a present: the module
// presents at most once a frame.
let framePresented = false;

// Image data over the module's pixels at `pointer`, made again when the
// module's memory grew or the pixels moved or changed size; none for no pixels.
let pictureImage = null, canvasImage = null;
function imageOver(image, pointer, w, h) {
  if (w <= 0 || h <= 0) return null;
  if (image && image.data.buffer === module.HEAPU8.buffer && image.data.byteOffset === pointer &&
      image.width === w && image.height === h) return image;
  return new ImageData(new Uint8ClampedArray(module.HEAPU8.buffer, pointer, w * h * 4), w, h);
}

// The values the module's button exports take.
export const buttons = { left: 1, right: 2 };

const folder = "/desk";  // the working folder, kept in the browser's IndexedDB
export { folder };

// The callbacks, by the names main.cpp calls them (Module.<name>).
export const callbacks = {
  egadeskPlace(x, y, w, h) {
    on.place(x, y, w, h);
  },
  egadeskShow(picture, pictureParts, pictureCount, canvas, w, h, canvasParts, canvasCount) {
    if (!framePresented) {
      framePresented = true;
      requestAnimationFrame(() => { framePresented = false; });
    }
    pictureImage = imageOver(pictureImage, picture, 640, 350);
    canvasImage = imageOver(canvasImage, canvas, w, h);
    on.show(pictureImage, new Int32Array(module.HEAPU8.buffer, pictureParts, 4 * pictureCount),
            canvasImage, new Int32Array(module.HEAPU8.buffer, canvasParts, 4 * canvasCount));
  },
  egadeskFrameFree() {
    return !framePresented;
  },
  egadeskMakeCursor(choice, argb, w, h) {
    on.makeCursor(choice, w > 0 && h > 0 ? new Uint32Array(module.HEAPU8.buffer, argb, w * h) : null, w, h);
  },
  egadeskCursor(cursor) {
    on.cursor(cursor);
  },
  egadeskState(state) {
    on.state(state);
  },
  egadeskFieldFocus(focused) {
    on.fieldFocus(focused);
  },
  egadeskIdle(idle) {
    on.idle(idle);
  },
  egadeskPersist() {
    persist();
  },
  egadeskDesk(desk) {
    on.desk(desk);
  },
  egadeskPersistKept(bytes) {
    on.keptGrew(bytes);
  },
  egadeskKeptSetAside(text) {
    on.keptSetAside(text);
  },
  egadeskReplayEnded(error, how, note) {
    on.replayEnded(error, how, note);
  },
  egadeskRecording(isOn, path, error) {
    on.recording(isOn, path, error);
  },
  egadeskSay(text) {
    on.said(text);
  },
  // Resolves with why the module woke (main.cpp's Woke): 0 the time ran
  // out, 1 a display frame, 2 input arrived.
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
};

// ---- the module --------------------------------------------------------------

// Sets out the module's settings (window.Module) for egadesk.js, which the
// start-up module then loads: the callbacks, the working folder mounted before the
// desktop starts, and, with `bench`, a module that loads without starting
// the desktop, so a benchmark can call into it (scripts/web-speed.sh).
export function prepare(bench) {
  module = {
    ...callbacks,
    preRun: [() => {
      // The working folder comes back from IndexedDB before the desktop starts.
      module.FS.mkdir(folder);
      module.FS.mount(module.IDBFS, {}, folder);
      module.addRunDependency("desk");
      module.FS.syncfs(true, (error) => {
        on.folderRead(error || null);
        module.removeRunDependency("desk");
      });
    }],
    onRuntimeInitialized() {
      on.ready();
    },
    onAbort(what) {
      on.abort(what);
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  };
  if (bench) module.noInitialRun = true;
  window.Module = module;
}

// The module has started the desktop (its exports may be called).
export function running() {
  return module !== null && !!module.calledRun;
}

// Input for the desktop arrived: its wait ends.
function wake() {
  if (waker) waker();
}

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

// ---- what the page calls; input and requests wake the desktop ------------

export function layout(pointsW, pointsH, pixelsW, pixelsH) {
  module._web_layout(pointsW, pointsH, pixelsW, pixelsH);
  wake();
}

// Positions on the stage are in CSS pixels with their fractions (the
// middle of the CSS pixel at x is x + 0.5); the module takes them in
// ninths of a CSS pixel, an odd number, so such a middle stays a middle.
export const stepsPerPoint = 9;
const steps = (point) => [Math.floor(point[0] * stepsPerPoint), Math.floor(point[1] * stepsPerPoint)];

export function move(point) {
  const [x, y] = steps(point);
  module._web_move(x, y);
  wake();
}

export function button(point, bit, down) {
  const [x, y] = steps(point);
  module._web_button(x, y, bit, down ? 1 : 0);
  wake();
}

// The stage point (CSS pixels) the pointer takes to screen pixel (x, y),
// as move() and button() take it: the middle of the module's step.
export function stagePointFor(x, y) {
  const at = module._malloc(8);
  try {
    module._web_stage_point(x, y, at);
    return [(module.HEAP32[at >> 2] + 0.5) / stepsPerPoint, (module.HEAP32[(at >> 2) + 1] + 0.5) / stepsPerPoint];
  } finally {
    module._free(at);
  }
}

// The screen pixel the desktop's pointer is on, [x, y].
export function pointerPixel() {
  const at = module._malloc(8);
  try {
    module._web_pointer_pixel(at);
    return [module.HEAP32[at >> 2], module.HEAP32[(at >> 2) + 1]];
  } finally {
    module._free(at);
  }
}

export function releaseButtons() {
  module._web_release_buttons();
  wake();
}

// A key as KeyboardEvent.key names it; whether the desktop took it.
export function key(name, ctrl, alt, meta) {
  const taken = callWithStrings("web_key", name, ctrl, alt, meta);
  wake();
  return taken !== 0;
}

// The input on the picture now comes from a finger, or from a mouse or pen;
// the picture shows the pointer painted in, or no longer.
export function finger(isFinger) {
  module._web_finger(isFinger ? 1 : 0);
  wake();
}

export function restart() {
  module._web_restart();
  wake();
}

export function record(isOn) {
  module._web_record(isOn ? 1 : 0);
  wake();
}

export function video(isOn) {
  module._web_video(isOn ? 1 : 0);
  wake();
}

export function restoreExamples() {
  module._web_restore_examples();
}

// Starts the desktop anew playing the script `bytes`; "" when it will,
// else why the script is refused. A script from a link, or one that names
// the files it read, plays in a folder of its own (the examples, its files
// over them) and may not write files.
export function replay(bytes, fromLink) {
  const path = "/tmp/replay.txt";
  module.FS.writeFile(path, bytes);
  const error = module.UTF8ToString(callWithStrings("web_replay", path, fromLink ? 1 : 0));
  if (!error) wake();
  return error;
}

// The recording at `path` as a session that carries the files its run read
// (the examples by fingerprint, any other in full), for a link or its file:
// { bytes, note }, note what to say beside it; throws when it cannot be made.
export function sharedSession(path) {
  const said = module.UTF8ToString(callWithStrings("web_share_session", path));
  if (said.startsWith("!")) throw new Error(said.slice(1));
  return { bytes: module.FS.readFile("/tmp/egadesk-shared.txt"), note: said };
}

// Whether the desktop works in a folder of its own (a link's, or that of a
// script naming its files), not in the working folder.
export function inOwnFolder() {
  return module._web_own_folder() !== 0;
}

// How the script replay() took will play, in words.
export function replayPace() {
  return module.UTF8ToString(module._web_replay_pace());
}

// Copies a program file into the working folder by the rule the window
// follows too (the module's): the name the Load dialog takes, and the file
// it would open for that name replaced; what the checker finds amiss is
// said under it. A KAV.CFG is checked first and kept only when the desktop
// can start with it. Returns what to tell the person, and whether it was
// refused.
export function addProgram(name, bytes) {
  const path = "/tmp/added/" + name;
  module.FS.mkdirTree("/tmp/added");
  module.FS.writeFile(path, bytes);
  const taken = module._malloc(4);
  const configuration = name.toUpperCase() === "KAV.CFG";
  try {
    const text = module.UTF8ToString(
      callWithStrings(configuration ? "web_plan_configuration" : "web_plan_program", path, taken));
    if (module.HEAP32[taken >> 2] === 0) return { text, refused: true };
    const target = configuration ? "KAV.CFG" : module.UTF8ToString(module._web_program_target());
    if (target) module.FS.writeFile(folder + "/" + target, bytes);
    return { text };
  } catch (error) {
    return { text: name + " is not copied: " + error, refused: true };
  } finally {
    module._free(taken);
    module.FS.unlink(path);
  }
}

// What the checker says of `bytes` as the file `name` (a program file, or
// KAV.CFG): { findings: [{ line, column, severity, message }], windows:
// [{ slot, line, x1, y1, x2, y2, title }] }, as egadesk-headless --check.
export function check(name, bytes) {
  const path = "/tmp/checked";
  module.FS.writeFile(path, bytes);
  try {
    return JSON.parse(module.UTF8ToString(callWithStrings("web_check", name, path)));
  } finally {
    module.FS.unlink(path);
  }
}

// Loads the program `name` on the desktop through its own menu and Load
// dialog, the person's road; "" when on its way, else why not.
export function run(name) {
  const why = module.UTF8ToString(callWithStrings("web_run", name));
  if (!why) wake();
  return why;
}

// The screen as the runner writes it, a PNG file's bytes.
export function screenshot() {
  return module.FS.readFile(module.UTF8ToString(module._web_screenshot()));
}

// ---- the working folder -----------------------------------------------------

// A file of the working folder or of the module's own, by its path.
export function readFile(path) {
  return module.FS.readFile(path);
}

export function exists(path) {
  return module.FS.analyzePath(path).exists;
}

// The working folder's files: [{ name, size, changed (a Date) }], by name.
export function listFolder() {
  return module.FS.readdir(folder).filter((name) => name !== "." && name !== "..")
    .map((name) => ({ name, stat: module.FS.stat(folder + "/" + name) }))
    .filter((entry) => module.FS.isFile(entry.stat.mode))
    .map((entry) => ({ name: entry.name, size: entry.stat.size, changed: new Date(entry.stat.mtime) }))
    .sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
}

export function readFromFolder(name) {
  return module.FS.readFile(folder + "/" + name);
}

export function removeFromFolder(name) {
  module.FS.unlink(folder + "/" + name);
}

export function renameInFolder(from, to) {
  module.FS.rename(folder + "/" + from, folder + "/" + to);
}

// The example files "Restore examples" would put back over files of the
// folder that differ from them.
export function changedExamples() {
  return module.FS.readdir("/examples").filter((name) => {
    const kept = folder + "/" + name;
    if (name === "." || name === ".." || !module.FS.analyzePath(kept).exists) return false;
    const mine = module.FS.readFile(kept), theirs = module.FS.readFile("/examples/" + name);
    return mine.length !== theirs.length || mine.some((byte, i) => byte !== theirs[i]);
  }).sort();
}

// Writes a file into the working folder (persist() keeps it).
export function writeToFolder(name, bytes) {
  module.FS.writeFile(folder + "/" + name, bytes);
}

// Writes the working folder to the browser's IndexedDB; `done` follows a
// write that went well.
export function persist(done) {
  on.persisting();
  module.FS.syncfs(false, (error) => {
    on.persisted(error || null);
    if (!error && done) done();
  });
}

// Saves the session so far as a state file at `path`; "" when it is saved,
// else why not.
export function saveState(path) {
  return module.UTF8ToString(callWithStrings("web_save_state", path));
}

// The names in a folder of the module's files, [] when there is none.
export function namesIn(path) {
  if (!module.FS.analyzePath(path).exists) return [];
  return module.FS.readdir(path).filter((name) => name !== "." && name !== "..");
}

export function makeFolder(path) {
  module.FS.mkdirTree(path);
}
