// A screenshot of the replay page two thirds of the way through a level of detail, inside the
// second pass, as a reader sees it in a 1280 x 800 window of headless Chromium.
// Usage: node screenshot.mjs CHROMIUM PAGE LEVEL PNG
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

const [chromium, page, level, png] = process.argv.slice(2);
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  // Chromium will not start as root without this, which only the machines running as root need.
  args: process.getuid?.() === 0 ? ["--no-sandbox"] : [],
});
const position = () => document.getElementById("position")?.textContent ?? "";
try {
  const tab = await browser.newPage();
  await tab.setViewport({ width: 1280, height: 800 });
  await tab.goto(`${pathToFileURL(page)}#step=1&detail=${level}`);
  await tab.waitForFunction(
    (read) => /^step \d+ of \d+$/.test(eval(read)()),
    {},
    position.toString(),
  );
  const steps = Number(/of (\d+)/.exec(await tab.evaluate(position))[1]);
  await tab.evaluate(
    (hash) => {
      location.hash = hash;
    },
    `#step=${Math.ceil((2 * steps) / 3)}&detail=${level}`,
  );
  await tab.waitForFunction(
    (step) => document.getElementById("position").textContent.startsWith(`step ${step} `),
    {},
    Math.ceil((2 * steps) / 3),
  );
  await tab.screenshot({ path: png });
} finally {
  await browser.close();
}
