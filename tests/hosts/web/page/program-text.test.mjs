// A file's bytes in the editor and back, without a browser: every byte
// comes back, line ends become CR LF, and a name is the Load dialog's.
import assert from "node:assert/strict";
import test from "node:test";
import { bytesOf, programName, textOf } from "../../../../src/hosts/web/page/program-text.js";

test("every byte comes back as it was, and every line end is CR LF in the file", () => {
  const every = Uint8Array.from({ length: 256 * 3 }, (_, i) => i % 256).filter((b) => b !== 10 && b !== 13);
  assert.deepEqual(bytesOf(textOf(every)), { bytes: every, unwritable: 0 });
  const cases = [
    ["A\r\nB\r\n", "A\nB\n", "A\r\nB\r\n"],
    ["A\nB", "A\nB", "A\r\nB"],
    ["A\rB\r\r\n", "A\nB\n\n", "A\r\nB\r\n\r\n"],
    ["", "", ""],
  ];
  for (const [file, shown, saved] of cases) {
    assert.equal(textOf(Buffer.from(file, "latin1")), shown, JSON.stringify(file));
    assert.deepEqual(bytesOf(shown).bytes, Uint8Array.from(Buffer.from(saved, "latin1")), JSON.stringify(file));
  }
  assert.deepEqual(bytesOf("a€b"), { bytes: Uint8Array.from([97, 63, 98]), unwritable: 1 });
});

test("a program's name is the Load dialog's, or none", () => {
  const cases = [["hello.zep", "HELLO"], ["MY_PROG9.ZEP", "MY_PROG9"], ["toolongname.zep", ""], ["a-b.zep", ""],
                 ["HELLO.TXT", ""], [".zep", ""], ["KAV.CFG", ""]];
  for (const [name, program] of cases) assert.equal(programName(name), program, name);
});
