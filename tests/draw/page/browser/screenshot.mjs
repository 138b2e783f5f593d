// A screenshot of the replay page at a moment of the run, at the vertex level, as a reader sees
// it in a 1280 x 800 window of headless Chromium: the second pass's first step, or the step
// at which its second search completes a component, which edges may leave.
// Usage: node screenshot.mjs CHROMIUM PAGE second-pass|second-component PNG
import { readFileSync } from "node:fs";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";
import { modelOf } from "../../../../draw/page/steps_model.js";

const [chromium, page, moment, png] = process.argv.slice(2);
// The page's own steps and events, from the run it carries.
const { stepsOf, events } = modelOf(
  JSON.parse(
    /<script type="application\/json" id="run">(.*?)<\/script>/s.exec(
      readFileSync(page, "utf8"),
    )[1],
  ),
);
const isMoment = {
  "second-pass": (event) => event.kind === "secondPass",
  "second-component": (event) =>
    event.kind === "finish" && event.pass === 2 && event.endsSearch && event.component === 1,
};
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
  await tab.goto(`${pathToFileURL(page)}#step=1&detail=vertices`);
  await tab.waitForFunction(
    (read) => /^step \d+ of \d+$/.test(eval(read)()),
    {},
    position.toString(),
  );
  const step = 1 + stepsOf.vertices.findIndex((m) => m >= 0 && isMoment[moment](events[m]));
  await tab.evaluate((hash) => {
    location.hash = hash;
  }, `#step=${step}&detail=vertices`);
  await tab.waitForFunction(
    (at) => document.getElementById("position").textContent.startsWith(`step ${at} `),
    {},
    step,
  );
  await tab.screenshot({ path: png });
} finally {
  await browser.close();
}
