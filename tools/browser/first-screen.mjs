// Times a grid page of diredoz-grid in headless Chromium: how long after the navigation started
// the page had drawn its first screen of rows, and how long the whole load took as the driver
// saw it. Prints one line: "first screen MS ms, load MS ms, N rows drawn".
// Usage: node first-screen.mjs PAGE.html
// Exits 77 when Chromium or ChromeDriver is missing.
import { resolve } from "node:path";
import { findBrowser, openBrowser } from "./webdriver.mjs";

const [page] = process.argv.slice(2);
const found = findBrowser();
if (!found) {
  console.error("chromium or chromedriver is not installed");
  process.exit(77);
}
const browser = await openBrowser(found);
try {
  await browser.call("POST", "/url", { url: "about:blank" });
  const start = Date.now();
  await browser.call("POST", "/url", { url: "file://" + resolve(page) });
  const load = Date.now() - start;
  const drawnAt = await browser.script(
    "return +document.getElementById('grid').getAttribute('data-drawn-at');");
  const rows = await browser.script("return document.querySelectorAll('#body .row').length;");
  console.log(`first screen ${drawnAt} ms, load ${load} ms, ${rows} rows drawn`);
} finally {
  await browser.close();
}
