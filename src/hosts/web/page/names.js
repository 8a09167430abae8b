// File names: what a file the person adds is taken for, by its name, and
// the names the page saves its files under. They need no browser, but
// download(), which hands a file to the browser's downloads.

// "config" (KAV.CFG), "script" (.txt, a script to replay), "program"
// (.ZEP, a program file), or null for any other; in any case of letters.
export function kindOfFile(name) {
  const upper = name.toUpperCase();
  if (upper === "KAV.CFG") return "config";
  if (upper.endsWith(".TXT")) return "script";
  if (upper.endsWith(".ZEP")) return "program";
  return null;
}

// The name a saved file takes, from the moment `date`: "egadesk-" and the
// moment in ISO 8601 with - for : and ., then `suffix` (".png" for a
// screenshot, ".webm" for a video) or, for a recording, "-recording" before
// the moment and ".txt" after it.
export function savedName(what, date = new Date()) {
  const moment = date.toISOString().replace(/[:.]/g, "-");
  return what === "recording" ? `egadesk-recording-${moment}.txt` : `egadesk-${moment}${what}`;
}

export function download(bytes, type, name) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}
