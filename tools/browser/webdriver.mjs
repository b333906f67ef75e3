// Headless Chromium driven through ChromeDriver (WebDriver over HTTP, with Node's own fetch), for
// the scripts that open the grid page: its browser test, its timing and its screenshot.
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";

/// The browser and its driver, or null when either is not installed.
export function findBrowser() {
  const chromium = ["/usr/bin/chromium", "/usr/bin/chromium-browser"].find(existsSync);
  const driver = ["/usr/bin/chromedriver"].find(existsSync);
  return chromium && driver ? { chromium, driver } : null;
}

/// Starts the driver and a headless browser session with a window of the given size. Returns
/// call(method, path, body) for the session's commands, script(source) to run a script in the
/// page, and close() to end the session and the driver.
export async function openBrowser({ chromium, driver }, width = 1400, height = 900) {
  const port = 9500 + Math.floor(Math.random() * 400);
  const process = spawn(driver, [`--port=${port}`], { stdio: "ignore" });
  const base = `http://127.0.0.1:${port}`;
  let session = null;

  async function request(method, path, body) {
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
  const close = async () => {
    if (session) {
      try { await request("DELETE", `/session/${session}`); } catch (error) { /* it stops anyway */ }
    }
    process.kill();
  };

  try {
    for (let attempt = 0; ; attempt++) {
      try {
        await request("GET", "/status");
        break;
      } catch (error) {
        if (attempt > 50) throw error;
        await new Promise((r) => setTimeout(r, 100));
      }
    }
    const created = await request("POST", "/session", {
      capabilities: {
        alwaysMatch: {
          browserName: "chrome",
          "goog:chromeOptions": {
            binary: chromium,
            args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                   "--disable-dev-shm-usage", `--window-size=${width},${height}`],
          },
        },
      },
    });
    session = created.sessionId;
  } catch (error) {
    await close();
    throw error;
  }
  const call = (method, path, body) => request(method, `/session/${session}${path}`, body);
  const script = (source) => call("POST", "/execute/sync", { script: source, args: [] });
  return { call, script, close };
}
