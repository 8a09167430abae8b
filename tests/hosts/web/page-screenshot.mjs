// Writes docs/web.png, the picture of the page in docs/web.md in chromium:
// node tests/hosts/web/page-screenshot.mjs (after scripts/web.sh).
import path from "node:path";
import * as web from "./support.mjs";

const server = await web.serve();
const browser = await web.launch();
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 790, deviceScaleFactor: 1 });
  await page.goto(server.url);
  await web.settle(page);
  const p = await web.pagePoint(page, 400, 60);
  await page.mouse.move(p.x, p.y);
  await web.settle(page);
  await page.screenshot({ path: path.join(web.root, "docs", "web.png") });
} finally {
  await browser.close();
  server.close();
}
