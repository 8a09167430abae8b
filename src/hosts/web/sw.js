// The page's service worker: it keeps the page's files in the browser, so a
// page visited once starts again without a network and can be installed.
//
// scripts/web.sh writes into `build` a hash of the build's files. A new
// build is thus a new worker, which the browser fetches afresh on the next
// visit: it keeps the new files in a cache of its own name (asking the
// server again for each, never taking them from the browser's HTTP cache),
// takes over at once, and deletes the caches of every other build, so no
// page of an older build is served again. A page still open on the old
// build is told to reload.
"use strict";

const build = "@BUILD@";
const cacheName = "egadesk-" + build;
// The page's modules are every file of page/ (a unit test holds the list to
// the folder).
const modules = ["a11y.js", "border.js", "controls.js", "desk-words.js", "files.js", "folder.js", "keys.js",
                 "links.js", "loupe.js", "names.js", "offline.js", "picture.js", "png.js", "pointer.js",
                 "program-text.js", "replay-words.js", "replays.js", "stage.js", "start.js", "states.js",
                 "touch.js", "touchpad.js", "video.js", "webm.js", "zoom.js", "zoomed.js"];
const files = ["./", "index.html", ...modules.map((name) => "page/" + name), "page.css", "egadesk.js",
               "egadesk.wasm", "manifest.webmanifest", "icons/egadesk-16.png", "icons/egadesk-32.png",
               "icons/egadesk-48.png", "icons/egadesk-64.png", "icons/egadesk-128.png", "icons/egadesk-256.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(files.map((file) => new Request(file, { cache: "no-cache" }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("egadesk-") && n !== cacheName)
                                      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The kept files answer from the cache (the page itself whatever its query,
// ?script=tour.txt included); anything else, such as a script fetched from
// beside the page, goes to the network.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(request, { ignoreSearch: request.mode === "navigate" }))
    .then((kept) => kept || fetch(request)));
});
