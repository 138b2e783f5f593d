// The page's own work for a step, in a 1280 x 800 window of headless Chromium: the median of 20
// steps forward from a step, each timed from the call that draws it to the end of the style and
// layout it leaves. For A/B measures of one piece of the page, against a variant of it.
// Usage: node step_profile.mjs CHROMIUM PAGE '#step=K&detail=L'
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

const [chromium, page, hash] = process.argv.slice(2);
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  // Chromium will not start as root without this, which only the machines running as root need.
  args: process.getuid?.() === 0 ? ["--no-sandbox"] : [],
});
try {
  const tab = await browser.newPage();
  await tab.setViewport({ width: 1280, height: 800 });
  await tab.goto(`${pathToFileURL(page)}${hash}`);
  await tab.waitForFunction(() =>
    /^step \d+ of \d+$/.test(document.getElementById("position")?.textContent ?? ""),
  );
  const milliseconds = await tab.evaluate(() => {
    const times = [];
    for (let i = 0; i < 20; i += 1) {
      const start = performance.now();
      document.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowRight" }));
      document.body.getBoundingClientRect();
      times.push(performance.now() - start);
    }
    return times.sort((a, b) => a - b)[10];
  });
  console.log(`${hash}: a step's work ${milliseconds.toFixed(1)} ms`);
} finally {
  await browser.close();
}
