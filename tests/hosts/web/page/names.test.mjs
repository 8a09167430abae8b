// File names, without a browser: what an added file is taken for, and
// the names saved files take.
import assert from "node:assert/strict";
import test from "node:test";
import { kindOfFile, savedName } from "../../../../src/hosts/web/page/names.js";

test("an added file is taken for what its name says, in any case of letters", () => {
  const cases = [
    ["KAV.CFG", "config"], ["kav.cfg", "config"], ["Kav.Cfg", "config"],
    ["tour.txt", "script"], ["TOUR.TXT", "script"], ["kav.cfg.txt", "script"], [".txt", "script"],
    ["HELLO.ZEP", "program"], ["hello.zep", "program"], ["My Program.Zep", "program"],
    ["KAV.CFG.bak", null], ["xKAV.CFG", null], ["hello.zep.txt", "script"], ["hello.zepx", null],
    ["zep", null], ["", null], ["picture.png", null],
  ];
  for (const [name, kind] of cases) assert.equal(kindOfFile(name), kind, JSON.stringify(name));
});

test("saved files are named after the moment, with no character a file system refuses", () => {
  const moment = new Date(Date.UTC(2027, 0, 1, 22, 40, 5, 9));
  assert.equal(savedName(".png", moment), "egadesk-2027-01-01T22-40-05-009Z.png");
  assert.equal(savedName(".webm", moment), "egadesk-2027-01-01T22-40-05-009Z.webm");
  assert.equal(savedName("recording", moment), "egadesk-recording-2027-01-01T22-40-05-009Z.txt");
  assert.doesNotMatch(savedName(".png"), /[:\\/*?"<>|]/);
});
