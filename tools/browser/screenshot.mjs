// Writes a PNG of a page as headless Chromium draws it in a window of the given size.
// Usage: node screenshot.mjs PAGE.html OUT.png [WIDTH HEIGHT]
// Exits 77 when Chromium or ChromeDriver is missing.
import { writeFileSync } from "node:fs";
import { resolve } from "node:path";
import { findBrowser, openBrowser } from "./webdriver.mjs";

const [page, out, width = "1200", height = "640"] = process.argv.slice(2);
const found = findBrowser();
if (!found) {
  console.error("chromium or chromedriver is not installed");
  process.exit(77);
}
const browser = await openBrowser(found, +width, +height);
try {
  await browser.call("POST", "/url", { url: "file://" + resolve(page) });
  const png = await browser.call("GET", "/screenshot");
  writeFileSync(out, Buffer.from(png, "base64"));
} finally {
  await browser.close();
}
