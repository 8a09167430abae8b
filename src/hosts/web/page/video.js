// Save video: the picture as the person sees it, with the browser's own
// encoder; the desktop goes on as it was. Turns: off, recording (the
// button says "Stop video"), then the file is saved and it is off again.
import * as border from "./border.js";
import { download, savedName } from "./names.js";
import { say, screen, stage } from "./stage.js";
import { seekableWebm } from "./webm.js";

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
    border.video(false);
    video = null;
    videoButton.textContent = "Save video";
    stage.dataset.video = "off";
    // The browser encodes on a thread of its own and drops what it has not
    // encoded when the recorder stops: stopped that soon, there is nothing
    // to save, and an empty file would be no video.
    if (chunks.length === 0) {
      say("The video is empty: the browser had encoded no picture yet. Record a moment longer.", true);
      return;
    }
    save(new Blob(chunks, { type: "video/webm" }), performance.now() - began, savedName(".webm"));
  });
  // The picture carries the pointer while the video is made: the canvas's
  // cursor is not part of what the canvas records.
  border.video(true);
  const began = performance.now();
  video.start(1000);  // a piece every second, so a long video is not held as one
  videoButton.textContent = "Stop video";
  stage.dataset.video = "on";
  say("Recording a video of the picture; press Stop video to save it.");
}

// Saves the recorder's WebM with its duration and cues, so players can
// seek in it (as it came, should it not be of the shape webm.js mends).
async function save(recorded, recordedMs, name) {
  const bytes = new Uint8Array(await recorded.arrayBuffer());
  let mended = bytes;
  try {
    mended = seekableWebm(bytes, recordedMs);
  } catch (error) {
    console.warn("the video is saved as recorded, without its duration: " + error.message);
  }
  download(mended, "video/webm", name);
  say("The video is saved.");
}

videoButton.addEventListener("click", () => {
  if (video) video.stop();
  else startVideo();
  stage.focus();
});
