// A file's bytes as the editor shows them, and the editor's text as the
// bytes the desktop reads. Each byte is one character of the PC character
// set, shown by its code (so every byte comes back as it was); lines end in
// LF in the editor and in CR LF in the file, as the desktop wants them. It
// needs no browser.

export const lineEnd = "\r\n";

// Text for the editor: a CR LF, a lone CR or a lone LF is one line end.
export function textOf(bytes) {
  let text = "";
  const chunk = 0x8000;
  for (let at = 0; at < bytes.length; at += chunk)
    text += String.fromCharCode.apply(null, bytes.subarray(at, at + chunk));
  return text.replace(/\r\n?/g, "\n");
}

// The file's bytes: every line end CR LF. A character beyond the PC set
// (a code above 255) has no byte: it becomes "?", and `unwritable` counts it.
export function bytesOf(text) {
  const written = text.replace(/\r\n?|\n/g, lineEnd);
  const bytes = new Uint8Array(written.length);
  let unwritable = 0;
  for (let i = 0; i < written.length; ++i) {
    const code = written.charCodeAt(i);
    if (code > 255) ++unwritable;
    bytes[i] = code > 255 ? 63 : code;
  }
  return { bytes, unwritable };
}

// A program's name as the Load dialog takes it (1 to 8 letters, digits or
// _, in capitals), or "" when the file's name is none the dialog can type.
export function programName(fileName) {
  const match = /^([A-Za-z0-9_]{1,8})\.zep$/i.exec(fileName);
  return match ? match[1].toUpperCase() : "";
}

// What a new program starts from: one window, and a note on the format.
export const template =
  "Lines like this one are notes and do nothing; the command below makes a window" + lineEnd +
  "Its words: x y width height title with one space between them" + lineEnd +
  "CREATEWINDOW 200 100 240 90 New/c14Window" + lineEnd;
