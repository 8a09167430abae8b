// Kept for use without a network: the service worker (sw.js) keeps the
// page's files once the page has loaded; a new build's worker takes over
// from an old one while the page runs, and the page says so.
import { say, stage } from "./stage.js";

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
