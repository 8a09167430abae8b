// Start-up: the page around the desktop. It draws what the module
// presents, reports the stage's size and the person's mouse, fingers and
// keyboard to it, and keeps the working folder (/desk) in the browser's
// IndexedDB. Each job is a module of this folder that registers its answers
// to the module's callbacks (border.js) as it loads; once all have, the
// module is loaded.
import "./a11y.js";
import * as border from "./border.js";
import "./controls.js";
import "./files.js";
import "./folder.js";
import "./keys.js";
import "./offline.js";
import { layout } from "./picture.js";
import "./pointer.js";
import "./replays.js";
import { fail, say, stage } from "./stage.js";
import "./states.js";
import "./video.js";

border.on.idle = (idle) => {
  stage.dataset.idle = idle ? "1" : "0";
};
// What the person needs to know first, at the page's first start.
const firstWords = "Menu: the right button, a long press or two fingers. Esc shuts the desktop down.";
border.on.ready = () => {
  layout();
  stage.focus();
  say(firstWords);
};
border.on.abort = (what) => fail("The desktop could not run in this browser: " + what);

border.prepare(new URLSearchParams(location.search).has("bench"));

// Opened from the file system the page cannot fetch the module's
// WebAssembly; index.html then says how to serve it instead.
if (location.protocol !== "file:") {
  const script = document.createElement("script");
  script.src = "egadesk.js";
  script.onerror = () => fail("egadesk.js could not be loaded from " + location.href);
  document.body.append(script);
}
