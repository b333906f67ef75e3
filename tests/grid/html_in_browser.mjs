// Opens the grid page of diredoz-grid in headless Chromium through ChromeDriver (WebDriver over
// HTTP, with Node's own fetch): the page renders, its visible pin rows match the JSON output,
// and clicking a group header closes the group.
// Usage: node html_in_browser.mjs PAGE.html GRID.json
// Exits 0 on success, 1 on a failed check, 77 when Chromium or ChromeDriver is missing.
import { spawn } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { resolve } from "node:path";

const [page, jsonPath] = process.argv.slice(2);
const chromium = ["/usr/bin/chromium", "/usr/bin/chromium-browser"].find(existsSync);
const driverPath = ["/usr/bin/chromedriver"].find(existsSync);
if (!chromium || !driverPath) {
  console.log("chromium or chromedriver is not installed; skipping");
  process.exit(77);
}

const port = 9500 + Math.floor(Math.random() * 400);
const driver = spawn(driverPath, [`--port=${port}`], { stdio: "ignore" });
const base = `http://127.0.0.1:${port}`;
let session = null;

async function call(method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const data = await response.json();
  if (!response.ok) {
    throw new Error(`${method} ${path}: ${JSON.stringify(data.value)}`);
  }
  return data.value;
}

async function script(source) {
  return call("POST", `/session/${session}/execute/sync`, { script: source, args: [] });
}

function check(condition, message) {
  if (!condition) {
    throw new Error("check failed: " + message);
  }
}

const visibleRows = "return Array.from(document.querySelectorAll('#grid tbody tr'))" +
  ".filter(r => getComputedStyle(r).display !== 'none').length;";
const visiblePins = "return Array.from(document.querySelectorAll('#grid tbody tr.pin'))" +
  ".filter(r => getComputedStyle(r).display !== 'none').length;";

let failed = false;
try {
  for (let attempt = 0; ; attempt++) {
    try {
      await call("GET", "/status");
      break;
    } catch (error) {
      if (attempt > 50) throw error;
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  const created = await call("POST", "/session", {
    capabilities: {
      alwaysMatch: {
        browserName: "chrome",
        "goog:chromeOptions": {
          binary: chromium,
          args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-dev-shm-usage"],
        },
      },
    },
  });
  session = created.sessionId;
  await call("POST", `/session/${session}/url`, { url: "file://" + resolve(page) });

  const grid = JSON.parse(readFileSync(jsonPath, "utf8"));
  const title = await script("return document.title;");
  check(title.length > 0, "the page has a title");
  check(await script(visiblePins) === grid.summary.pinRows,
        `visible pin rows equal the JSON's pinRows (${grid.summary.pinRows})`);
  const rowsBefore = await script(visibleRows);
  check(rowsBefore === grid.summary.rows, `visible rows equal the JSON's rows (${grid.summary.rows})`);

  const label = await call("POST", `/session/${session}/element`,
                           { using: "css selector", value: "#grid tbody tr.group td.label" });
  const elementId = Object.values(label)[0];
  await call("POST", `/session/${session}/element/${elementId}/click`, {});
  const closed = await script("return document.querySelector('#grid tbody tr.group').classList.contains('closed');");
  check(closed, "the first group is closed after a click");
  const rowsAfter = await script(visibleRows);
  check(rowsAfter < rowsBefore, `closing a group hides its rows (${rowsBefore} -> ${rowsAfter})`);
  await call("POST", `/session/${session}/element/${elementId}/click`, {});
  check(await script(visibleRows) === rowsBefore, "opening it again shows them again");
  console.log(`html page: ${rowsBefore} rows, ${grid.summary.pinRows} pin rows; a group closed and opened`);
} catch (error) {
  console.error(error.message);
  failed = true;
} finally {
  if (session) {
    try { await call("DELETE", `/session/${session}`); } catch (error) { /* the driver stops anyway */ }
  }
  driver.kill();
}
process.exit(failed ? 1 : 0);
