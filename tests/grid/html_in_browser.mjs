// Opens the grid page of diredoz-grid in headless Chromium: the page draws its first rows from
// the embedded data, its rows match the JSON output, the search box shows only matching rows,
// collapse all leaves the top groups, expand all brings every row back, and clicking a group
// header closes the group.
// Usage: node html_in_browser.mjs PAGE.html GRID.json
// Exits 0 on success, 1 on a failed check, 77 when Chromium or ChromeDriver is missing.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { findBrowser, openBrowser } from "../../tools/browser/webdriver.mjs";

const [page, jsonPath] = process.argv.slice(2);
const found = findBrowser();
if (!found) {
  console.log("chromium or chromedriver is not installed; skipping");
  process.exit(77);
}

function check(condition, message) {
  if (!condition) {
    throw new Error("check failed: " + message);
  }
}

// Rows the page counts as shown (it draws only those in view), and the rows it drew.
const shownRows = "return +document.getElementById('grid').getAttribute('data-visible');";
const drawnRows = "return Array.from(document.querySelectorAll('#body .row'))" +
  ".map(r => [r.classList.contains('g') ? 'g' : 'p', r.querySelector('.l').title]);";

async function until(browser, condition) {
  for (let wait = 0; wait < 100; wait++) {
    if (await browser.script(condition)) return true;
    await new Promise((r) => setTimeout(r, 50));
  }
  return false;
}

let browser = null;
let failed = false;
try {
  browser = await openBrowser(found);
  await browser.call("POST", "/url", { url: "file://" + resolve(page) });
  const grid = JSON.parse(readFileSync(jsonPath, "utf8"));
  check((await browser.script("return document.title;")).length > 0, "the page has a title");

  const rowsBefore = await browser.script(shownRows);
  check(rowsBefore === grid.summary.rows,
        `shown rows ${rowsBefore} equal the JSON's rows (${grid.summary.rows})`);
  const first = await browser.script(drawnRows);
  check(first.length > 0 && first.length <= rowsBefore, `the first screen draws rows (${first.length})`);
  const kinds = grid.rows.slice(0, first.length).map((r) => (r.kind === "group" ? "g" : "p"));
  check(JSON.stringify(first.map((r) => r[0])) === JSON.stringify(kinds),
        "the drawn rows are the first rows of the JSON, in order");
  const pinName = grid.rows.find((r) => r.kind === "pin").pin;
  check(first.some((r) => r[1] === pinName), `a pin row's tooltip holds its full name (${pinName})`);

  // Search: the rows whose names hold the text, with the groups above them.
  const term = "clk";
  const matching = grid.rows.filter((r) => (r.kind === "pin" ? r.pin : r.value).toLowerCase().includes(term));
  check(matching.length > 0, "the example has rows that match the search");
  const type = (text) => browser.script(`var s = document.getElementById('search'); s.value = '${text}';` +
                                        "s.dispatchEvent(new Event('input'));");
  await type(term);
  await until(browser, `return +document.getElementById('grid').getAttribute('data-visible') < ${rowsBefore};`);
  const searched = await browser.script(shownRows);
  check(searched < rowsBefore && searched >= matching.length,
        `the search shows fewer rows (${rowsBefore} -> ${searched}), at least the ${matching.length} that match`);
  const drawn = await browser.script(drawnRows);
  check(drawn.filter((r) => r[0] === "p").every((r) => r[1].toLowerCase().includes(term)),
        "every pin row drawn while searching matches");
  await type("");
  check(await until(browser, `return +document.getElementById('grid').getAttribute('data-visible') === ${rowsBefore};`),
        "clearing the search shows every row again");

  // Collapse all leaves the top-level groups; expand all brings every row back.
  const topGroups = grid.rows.filter((r) => r.kind === "group" && r.level === 0).length;
  await browser.script("document.getElementById('collapse-all').click();");
  check(await browser.script(shownRows) === topGroups, `collapse all leaves the ${topGroups} top groups`);
  await browser.script("document.getElementById('expand-all').click();");
  check(await browser.script(shownRows) === rowsBefore, "expand all shows every row again");

  // Clicking a group header closes that group; clicking it again opens it.
  const clickFirstGroup = async () => {
    const label = await browser.call("POST", "/element", { using: "css selector", value: "#body .row.g .l" });
    await browser.call("POST", `/element/${Object.values(label)[0]}/click`, {});
  };
  await clickFirstGroup();
  check(await browser.script("return document.querySelector('#body .row.g').classList.contains('shut');"),
        "the first group is closed after a click");
  const rowsAfter = await browser.script(shownRows);
  check(rowsAfter < rowsBefore, `closing a group hides its rows (${rowsBefore} -> ${rowsAfter})`);
  await clickFirstGroup();
  check(await browser.script(shownRows) === rowsBefore, "opening it again shows them again");
  console.log(`html page: ${rowsBefore} rows, ${first.length} drawn; search '${term}': ${searched} rows; ` +
              `collapse all: ${topGroups}; a group closed and opened`);
} catch (error) {
  console.error(error.message);
  failed = true;
} finally {
  if (browser) await browser.close();
}
process.exit(failed ? 1 : 0);
