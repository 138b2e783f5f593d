// The replay page (scc-draw --steps) in a real browser, Debian's Chromium or Firefox ESR, driven
// through Puppeteer. Every expectation is worked out here, from the transcript's lines and a
// nested-call Kosaraju search of this test's own, never from the page's script:
// - the page's events, at every level of detail, are the search's, in its order, each line
//   event pointing at its own transcript line;
// - at a spread of steps, the DOM as the browser shows it (computed styles, not classes): the
//   current vertex, the open searches, the stack, d/f in each vertex, tree edges heavier along
//   the open searches, each edge's kind, the vertices' fills, lit boxes, the highlighted
//   transcript and pseudo-code lines, and "step K of M";
// - the keys and buttons, the level switch keeping the moment, zoom keeping the current vertex in
//   view and its text readable, the address on reload, a page that never scrolls, dark mode.
// With --speed FOLDER, a step's own work and its time to the second frame after it at 1,000
// vertices, and the page's size and first draw at 10, 100 and 1,000, which it prints, on the pages
// that --make-pages FOLDER drew (BROWSER is not started then).
// Usage: node steps_page_test.mjs chromium|firefox BROWSER SCC SCC_DRAW CASES [--speed|--make-pages FOLDER]
// SCC_SCREENSHOTS names a folder to keep screenshots in, for a person to look at.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import puppeteer from "puppeteer-core";

const [browserName, executable, scc, draw, cases, mode] = process.argv.slice(2);
const work = mkdtempSync(join(tmpdir(), `scc-steps-${browserName}-`));
const screenshots = process.env.SCC_SCREENSHOTS;
let failures = 0;
let browser = null;

async function finish(status) {
  await browser?.close().catch(() => {});
  rmSync(work, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  process.exit(status);
}
// A browser that hangs must not hold the test up for long.
setTimeout(() => {
  console.log("FAIL: the browser test took more than five minutes");
  browser?.process()?.kill("SIGKILL");
  finish(1);
}, 300000).unref();

function check(holds, what) {
  if (holds) return;
  failures += 1;
  if (failures <= 40) console.log(`FAIL: ${what}`);
}
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const sorted = (values) => [...values].sort((a, b) => a - b);

// ---- What the transcript says, and what a nested-call search does with it ----

function readTranscript(transcript) {
  const lines = transcript.split("\n").map((line) => line.replace(/[ \t\r]+$/, ""));
  const analysis = lines.slice(lines.indexOf("SCC Constructor: Creating reverse graph...")).filter((line) => line !== "");
  // The last adjacency printout: the lines "v-> a, b," before the transition.
  const lists = [];
  for (const line of lines.slice(0, lines.indexOf("Ready to perform topological sort") + 1)) {
    const match = /^(\d+)->(.*)$/.exec(line);
    if (match) lists[Number(match[1])] = match[2].split(",").map((t) => t.trim()).filter(Boolean).map(Number);
  }
  const n = Number(/to (-?\d+) \(inclusive\)/.exec(transcript)[1]) + 1;
  return { analysis, lists: Array.from({ length: n }, (_, v) => lists[v] ?? []) };
}

// Kosaraju's two passes with nested calls, every step recorded as [kind, vertex, edge, edge kind],
// with the line each writes, if any.
function kosaraju(lists) {
  const n = lists.length;
  const edges = [];
  const edgeIndex = new Map();
  lists.forEach((list, from) => list.forEach((to) => { edgeIndex.set(`${from}->${to}`, edges.length); edges.push([from, to]); }));
  const reversed = lists.map(() => []);
  lists.forEach((list, from) => list.forEach((to) => reversed[to].push(from)));
  const events = [];
  const record = (kind, vertex = -1, edge = -1, edgeKind = "", line = null) => events.push({ kind, vertex, edge, edgeKind, line });
  let reachedAt = [];
  let finished = [];
  let count = 0;
  const order = [];
  const search = (graph, v, edge, isFirstPass) => {
    reachedAt[v] = count++;
    record("reach", v, edge, edge < 0 ? "" : "tree");
    for (const t of graph[v]) {
      const cell = isFirstPass ? edgeIndex.get(`${t}->${v}`) : edgeIndex.get(`${v}->${t}`);
      if (reachedAt[t] === undefined) search(graph, t, cell, isFirstPass);
      else record("passOver", v, cell, !finished[t] ? "back" : reachedAt[t] > reachedAt[v] ? "forward" : "cross");
    }
    finished[v] = true;
    record("finish", v, -1, "", isFirstPass ? `dfsSCC() pushing ${v} onto stack` : null);
    if (isFirstPass) order.push(v);
  };
  record("firstPass", -1, -1, "", "SCC Constructor: Creating reverse graph...");
  for (let v = 0; v < n; v += 1) if (reachedAt[v] === undefined) search(reversed, v, -1, true);
  record("secondPass", -1, -1, "", "SCC Constructor Running DFS on ORIGINAL graph, in reverse-post order from REVERSE graph...:");
  reachedAt = [];
  finished = [];
  count = 0;
  for (const v of [...order].reverse()) {
    if (reachedAt[v] !== undefined) {
      record("popReached", v);
      continue;
    }
    record("popUnreached", v, -1, "", `constructor phase 2:  getting reading to call dfs on vid = ${v}`);
    search(lists, v, -1, false);
  }
  record("report", -1, -1, "", "STRONGLY CONNECTED COMPONENTS:");
  return { events, edges };
}

// What the page must show after each event, replayed here from the start, naively.
function momentsOf({ events, edges }, n) {
  const moments = [];
  const s = { pass: 0, d: [], f: [], joined: [], path: [], stack: [], kinds: new Map(), components: 0, lit: 0, roots: [], reachCount: 0, finishCount: 0, root: -1, line: null };
  for (const event of events) {
    const v = event.vertex;
    let endsSearch = false;
    if (event.kind === "firstPass") s.pass = 1;
    if (event.kind === "secondPass") { s.pass = 2; s.kinds = new Map(); }
    if (event.kind === "report") { s.pass = 3; s.lit = s.components; }
    if (event.kind === "reach") {
      if (event.edge < 0) s.root = v;
      if (s.pass === 1) s.d[v] = ++s.reachCount;
      else s.joined[v] = s.components - 1;
      s.path.push(v);
      if (event.edge >= 0) s.kinds.set(event.edge, "tree");
    }
    if (event.kind === "passOver") s.kinds.set(event.edge, event.edgeKind);
    if (event.kind === "finish") {
      s.path.pop();
      if (s.pass === 1) { s.f[v] = ++s.finishCount; s.stack.push(v); }
      else if (v === s.root) { endsSearch = true; s.lit += 1; }
    }
    if (event.kind === "popReached" || event.kind === "popUnreached") s.stack.pop();
    if (event.kind === "popUnreached") { s.components += 1; s.roots.push(v); }
    if (event.line) s.line = event.line;
    const child = (e) => edges[e][s.pass === 1 ? 0 : 1];
    moments.push({
      event: { ...event, endsSearch },
      pass: s.pass,
      current: v,
      currentEdge: event.edge,
      path: [...s.path],
      stack: [...s.stack].reverse(),
      labels: Array.from({ length: n }, (_, u) => (s.d[u] ? `${s.d[u]}/${s.f[u] ?? ""}` : "")),
      kinds: edges.map((_, e) => s.kinds.get(e) ?? ""),
      onPath: edges.map((_, e) => s.kinds.get(e) === "tree" && s.path.includes(child(e))),
      joined: Array.from({ length: n }, (_, u) => (s.pass >= 2 ? s.joined[u] ?? -1 : -1)),
      reached: Array.from({ length: n }, (_, u) => (s.pass === 1 ? (s.f[u] ? "finished" : s.d[u] ? "open" : "") : "")),
      roots: s.pass >= 2 ? sorted(s.roots) : [],
      lit: s.lit,
      line: s.line,
    });
  }
  return moments;
}

// The levels: lines, one step per line that does something (a second-pass search's step is its
// end); vertices, besides those each vertex reached and finished and each phase-2 pop; edges,
// besides those each cell passed over.
const levelsOf = (moments) => {
  const at = { lines: [-1], vertices: [-1], edges: [-1] };
  moments.forEach(({ event }, i) => {
    const isLine = ["firstPass", "secondPass", "report"].includes(event.kind) || (event.kind === "finish" && (event.line || event.endsSearch));
    const isVertex = isLine || ["reach", "finish", "popUnreached"].includes(event.kind);
    if (isLine) at.lines.push(i);
    if (isVertex) at.vertices.push(i);
    if (isVertex || event.kind === "passOver") at.edges.push(i);
  });
  return at;
};
const codeLineOf = (event) => (event.kind === "reach" ? (event.edge < 0 ? "reach" : "descend") : event.kind === "report" ? null : event.kind);

// ---- The page as the browser shows it ----

// Read from what is drawn: computed styles and text, the panels' items, the address.
function readPage() {
  const svg = document.querySelector("#picture svg");
  const title = (g) => g.querySelector("title").textContent;
  // A vertex's outlines: circles, or boxes where the user asked for them.
  const outline = "ellipse, polygon";
  const vertices = [];
  for (const g of svg.querySelectorAll("g.node")) if (/^\d+$/.test(title(g))) vertices[Number(title(g))] = g;
  const shown = (element) => { const style = getComputedStyle(element); return style.visibility !== "hidden" && style.display !== "none"; };
  const numbers = (text) => (text.match(/[\d.]+/g) ?? []).map(Number);
  // A panel's vertices as they stand on the screen, the highest first.
  const fromTop = (selector) => [...document.querySelectorAll(selector)].map((li) => [li.getBoundingClientRect().top, Number(li.textContent)]).sort((a, b) => a[0] - b[0]).map(([, v]) => v);
  const edgeLooks = {};
  for (const g of svg.querySelectorAll("g.edge")) {
    const style = getComputedStyle(g.querySelector("path"));
    edgeLooks[title(g)] = { dashes: numbers(style.strokeDasharray === "none" ? "" : style.strokeDasharray).join(" "), width: parseFloat(style.strokeWidth), stroke: style.stroke };
  }
  const boxes = [...svg.querySelectorAll("g.cluster")];
  const view = document.getElementById("view").getBoundingClientRect();
  const current = vertices.findIndex((g) => g && getComputedStyle(g.querySelector(outline)).stroke === "rgb(214, 0, 111)");
  const currentBox = current >= 0 ? vertices[current].getBoundingClientRect() : null;
  return {
    current,
    currentInView: !currentBox || (currentBox.left >= view.left - 1 && currentBox.right <= view.right + 1 && currentBox.top >= view.top - 1 && currentBox.bottom <= view.bottom + 1),
    currentTextHeight: current >= 0 ? vertices[current].querySelector("text").getBoundingClientRect().height : 0,
    labels: vertices.map((g) => { const text = g.querySelectorAll("text")[1]; return text && shown(text) ? text.textContent : ""; }),
    fills: vertices.map((g) => getComputedStyle(g.querySelector(outline)).fill),
    // A double outline: two rings shown, the outer one unfilled, so that the inner one shows.
    roots: vertices.map((g, v) => { const e = [...g.querySelectorAll(outline)]; return e.length > 1 && e.every(shown) && getComputedStyle(e[1]).fill === "none" ? v : -1; }).filter((v) => v >= 0),
    edges: edgeLooks,
    lit: boxes.filter((g) => getComputedStyle(g.querySelector("polygon")).fill !== "none").map((g) => Number(title(g).replace("cluster_", ""))).sort((a, b) => a - b),
    boxColours: Object.fromEntries(boxes.map((g) => [title(g).replace("cluster_", ""), g.querySelector("polygon").getAttribute("fill")])),
    stack: fromTop("#stack li"),
    path: fromTop("#path li"),
    line: document.querySelector("#lines li.current")?.textContent ?? null,
    code: document.querySelector("#code li.current")?.dataset.line ?? null,
    position: document.getElementById("position").textContent,
    context: document.getElementById("context").textContent,
    explanation: document.getElementById("explanation").textContent,
    hash: location.hash,
    pressed: document.querySelector("button.detail[aria-pressed=true]")?.dataset.detail,
    pageScrolls: document.scrollingElement.scrollHeight > innerHeight + 1 || document.scrollingElement.scrollWidth > innerWidth + 1,
    panelHeights: ["stack", "path"].map((id) => document.getElementById(id).getBoundingClientRect().height),
    background: getComputedStyle(document.body).backgroundColor,
    focused: document.activeElement?.id ?? "",
    focusOutline: getComputedStyle(document.activeElement).outlineStyle,
  };
}

// An edge's kind as its line shows it: heavier along the open searches, and at edge detail a
// line style of its own for each kind, whatever its colour.
function kindShown(look, level) {
  if (look.dashes === "" && look.width >= 4) return "on-path";
  if (look.dashes === "" && look.width >= 2.4) return "tree";
  if (level === "edges") return { "8 4": "back", "1 5": "forward", "9 3 2 3": "cross" }[look.dashes] ?? "";
  return "";
}

const rgb = (hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(", ")})`;
const fillOf = { "": "rgb(255, 255, 255)", open: "rgb(255, 224, 138)", finished: "rgb(212, 212, 212)" };

async function open(page, url) {
  await page.goto("about:blank");
  await page.goto(url);
  await page.waitForFunction(() => /^step \d+ of \d+$/.test(document.getElementById("position")?.textContent ?? ""));
  return page.evaluate(readPage);
}
async function goTo(page, hash) {
  await page.evaluate((h) => { location.hash = h; }, hash);
  await page.waitForFunction((h) => location.hash === h && document.getElementById("position").textContent.startsWith(`step ${/step=(\d+)/.exec(h)[1]} `), {}, hash);
  return page.evaluate(readPage);
}
async function press(page, key) {
  await page.keyboard.press(key);
  return page.evaluate(readPage);
}

// A run's page, drawn with scc-draw's `options` besides --steps.
function runOf(name, input, options = []) {
  const transcript = input === null ? readFileSync(join(cases, `${name}.out`), "utf8") : spawnSync(scc, { input, encoding: "utf8", maxBuffer: 1 << 28 }).stdout;
  const transcriptPath = join(work, `${name}.txt`);
  writeFileSync(transcriptPath, transcript);
  const page = join(work, `${name}.html`);
  const started = Date.now();
  const drawn = spawnSync(draw, ["--steps", ...options, "-o", page, transcriptPath], { encoding: "utf8" });
  const seconds = (Date.now() - started) / 1000;
  check(drawn.status === 0, `${name}: scc-draw --steps: ${drawn.stderr}`);
  const { analysis, lists } = readTranscript(transcript);
  const search = kosaraju(lists);
  return { name, url: `file://${page}`, path: page, seconds, analysis, lists, search, moments: momentsOf(search, lists.length) };
}

// A random run whose pairs come from a generator of its own (mulberry32), the same every time.
function randomInput(seed, n, pairs) {
  let x = seed >>> 0;
  const below = (bound) => {
    x = (x + 0x6d2b79f5) >>> 0;
    let t = Math.imul(x ^ (x >>> 15), 1 | x);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) % bound;
  };
  let input = `${n}\n`;
  for (let pair = 0; pair < pairs; pair += 1) input += `${below(n)} ${below(n)}\n`;
  return `${input}-1 -1\n`;
}

// ---- The checks ----

async function checkEvents(page, run) {
  const data = await page.evaluate(() => JSON.parse(document.getElementById("run").textContent));
  const expected = run.search.events;
  check(data.events.length === expected.length, `${run.name}: ${data.events.length} events, expected ${expected.length}`);
  check(same(data.edges, run.search.edges), `${run.name}: the page's edges`);
  expected.forEach((event, i) => {
    const [kind, vertex, edge, edgeKind, line] = data.events[i] ?? [];
    check(same([kind, vertex, edge, edgeKind], [event.kind, event.vertex, event.edge, event.edgeKind]), `${run.name}: event ${i} is ${JSON.stringify(data.events[i])}, expected ${JSON.stringify(event)}`);
    check(event.line ? data.lines[line] === event.line && run.analysis[line] === event.line : line === -1, `${run.name}: event ${i} points at line ${line}`);
  });
}

function checkStep(shown, run, level, step) {
  const steps = levelsOf(run.moments)[level];
  const at = `${run.name}, ${level} step ${step + 1}`;
  check(shown.position === `step ${step + 1} of ${steps.length}`, `${at}: position "${shown.position}"`);
  check(shown.hash === `#step=${step + 1}&detail=${level}`, `${at}: address ${shown.hash}`);
  check(shown.pressed === level, `${at}: the level shown pressed is ${shown.pressed}`);
  const moment = steps[step];
  if (moment < 0) {
    check(shown.current === -1 && shown.path.length === 0 && shown.stack.length === 0 && shown.labels.every((l) => l === "") && shown.lit.length === 0, `${at}: the graph as entered shows no search`);
    return;
  }
  const expected = run.moments[moment];
  const n = run.lists.length;
  check(shown.current === expected.current, `${at}: current vertex ${shown.current}, expected ${expected.current}`);
  check(shown.currentInView, `${at}: the current vertex is out of view`);
  for (const part of ["path", "stack", "labels", "roots", "line"]) check(same(shown[part], expected[part]), `${at}: ${part} ${JSON.stringify(shown[part])}, expected ${JSON.stringify(expected[part])}`);
  check(shown.code === codeLineOf(expected.event), `${at}: pseudo-code line ${shown.code}, expected ${codeLineOf(expected.event)}`);
  check(same(shown.lit, [...Array(expected.lit).keys()]), `${at}: lit boxes ${shown.lit}, expected the first ${expected.lit}`);
  for (let v = 0; v < n; v += 1) {
    const fill = expected.pass >= 2 ? (expected.joined[v] >= 0 ? rgb(shown.boxColours[expected.joined[v]]) : fillOf[""]) : fillOf[expected.reached[v]];
    check(shown.fills[v] === fill, `${at}: vertex ${v} filled ${shown.fills[v]}, expected ${fill}`);
  }
  run.search.edges.forEach(([from, to], e) => {
    const look = shown.edges[`${from}->${to}`];
    const kind = expected.onPath[e] ? "on-path" : level === "edges" || expected.kinds[e] === "tree" ? expected.kinds[e] : "";
    check(kindShown(look, level) === kind, `${at}: edge ${from}->${to} shown ${kindShown(look, level)} (${JSON.stringify(look)}), expected ${kind}`);
    check((look.stroke === "rgb(214, 0, 111)") === (e === expected.currentEdge), `${at}: edge ${from}->${to} marked current: ${look.stroke}`);
  });
  const pass = expected.pass === 1 ? "First pass" : expected.pass === 2 ? "Second pass" : "The report";
  check(shown.context.startsWith(pass), `${at}: context "${shown.context}"`);
  if (["reach", "passOver", "finish"].includes(expected.event.kind)) check(shown.context.includes(`search from ${run.moments.slice(0, moment + 1).findLast((m) => m.event.kind === "reach" && m.event.edge < 0).current}`), `${at}: context "${shown.context}" names the search's root`);
  if (expected.pass >= 2) check(shown.context.includes(`${expected.lit} of `), `${at}: context "${shown.context}" counts ${expected.lit} components complete`);
  if (expected.event.kind === "passOver") check(shown.explanation.includes(`a ${expected.event.edgeKind} edge`), `${at}: explanation "${shown.explanation}" names the ${expected.event.edgeKind} edge`);
}

// Every step of every level, or a spread of them.
async function checkSteps(page, run, every) {
  await checkEvents(page, run);
  for (const [level, steps] of Object.entries(levelsOf(run.moments))) {
    const chosen = every ? [...steps.keys()] : [...new Set([0, 1, 2, 3, steps.length >> 2, steps.length >> 1, (3 * steps.length) >> 2, steps.length - 3, steps.length - 2, steps.length - 1])].filter((k) => k >= 0 && k < steps.length);
    for (const step of chosen) checkStep(await goTo(page, `#step=${step + 1}&detail=${level}`), run, level, step);
  }
}

async function checkControls(page, worked, large) {
  const steps = levelsOf(worked.moments);
  // Keys work wherever the focus is, and the buttons do what they say.
  let shown = await open(page, `${worked.url}#step=1`);
  check(shown.hash === "#step=1&detail=vertices" && shown.pressed === "vertices", `#step=1 alone is the vertex level: ${shown.hash}`);
  const keys = [["ArrowRight", 2], ["ArrowRight", 3], ["ArrowLeft", 2], ["End", steps.vertices.length], ["Home", 1]];
  for (const [key, step] of keys) {
    shown = await press(page, key);
    check(shown.position === `step ${step} of ${steps.vertices.length}`, `after ${key}: ${shown.position}`);
  }
  await page.click("#next");
  shown = await press(page, "ArrowRight");
  check(shown.position.startsWith("step 3 "), `Next, then Right with the focus on Next: ${shown.position}`);
  await page.click("#last");
  shown = await page.evaluate(readPage);
  check(shown.position === `step ${steps.vertices.length} of ${steps.vertices.length}`, `Last: ${shown.position}`);
  await press(page, "Home");
  // Space with the focus on no button, which would take it as a click.
  await page.evaluate(() => document.activeElement.blur());
  await press(page, " ");
  await new Promise((resolve) => setTimeout(resolve, 1300));
  const played = await press(page, " ");
  check(/^step [2-9] of/.test(played.position), `Space plays and pauses: ${played.position}`);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  check((await page.evaluate(readPage)).position === played.position, "paused, the page stays");
  shown = await open(page, `${worked.url}#step=1`);
  shown = await press(page, "Tab");
  check(shown.focused === "first" && shown.focusOutline !== "none", `Tab reaches the first button with a visible focus: ${shown.focused}, ${shown.focusOutline}`);

  // The level switch keeps the moment: a step inside a second-pass search at vertex level is
  // inside its line step, and is a step of its own at edge detail.
  const moment = steps.vertices.findIndex((m) => m >= 0 && worked.moments[m].pass === 2 && worked.moments[m].event.kind === "reach");
  await open(page, `${worked.url}#step=${moment + 1}&detail=vertices`);
  await page.click("button[data-detail=edges]");
  shown = await page.evaluate(readPage);
  const edgeStep = steps.edges.indexOf(steps.vertices[moment]);
  check(shown.hash === `#step=${edgeStep + 1}&detail=edges` && shown.current === worked.moments[steps.vertices[moment]].current, `to edge detail at the same moment: ${shown.hash}`);
  await page.click("button[data-detail=lines]");
  shown = await page.evaluate(readPage);
  const lineStep = steps.lines.findIndex((m) => m >= steps.vertices[moment]);
  check(shown.hash === `#step=${lineStep + 1}&detail=lines`, `to the line level, the step that takes the moment: ${shown.hash}, expected step ${lineStep + 1}`);
  await page.click("button[data-detail=vertices]");
  check((await page.evaluate(readPage)).hash === `#step=${steps.vertices.indexOf(steps.lines[lineStep]) + 1}&detail=vertices`, "back to vertex level at the line step's moment");
  // The address, on reload.
  shown = await open(page, `${worked.url}#step=4&detail=edges`);
  checkStep(shown, worked, "edges", 3);

  // Zoomed in on a 100-vertex run, the current vertex stays in view as the steps go on, and its
  // text can be read.
  shown = await open(page, `${large.url}#step=${Math.floor(levelsOf(large.moments).vertices.length / 3)}`);
  check(!shown.pageScrolls, "the 100-vertex page scrolls");
  for (let i = 0; i < 12 && shown.currentTextHeight < 12; i += 1) shown = await press(page, "+");
  check(shown.currentTextHeight >= 10, `zoomed in, the current vertex's text is ${shown.currentTextHeight} px`);
  for (let i = 0; i < 30; i += 1) {
    shown = await press(page, "ArrowRight");
    check(shown.currentInView, `zoomed in, step ${shown.position}: the current vertex is out of view`);
  }
  if (screenshots) await page.screenshot({ path: join(screenshots, `${browserName}-100-zoomed.png`) });
  await page.click("#fit");
  shown = await press(page, "-");
  check(shown.currentInView && !shown.pageScrolls, "fitted again");
  // The panels keep their height however long the stack grows.
  const end = await goTo(page, `#step=${levelsOf(large.moments).vertices.indexOf(large.moments.findIndex((m) => m.event.kind === "secondPass")) + 1}&detail=vertices`);
  check(end.stack.length === large.lists.length && same(end.panelHeights, shown.panelHeights) && !end.pageScrolls, `a full stack keeps the panels' heights: ${end.panelHeights}, ${shown.panelHeights}`);

  // Dark mode: the page's own colours turn, the picture keeps its light ground.
  const light = await open(page, `${worked.url}#step=1`);
  const dark = await inDarkMode(page, (darkPage) => open(darkPage, `${worked.url}#step=1`));
  check(light.background !== dark.background, `the page in dark mode: ${light.background}, then ${dark.background}`);
}

// Firefox takes the colour scheme from a preference, which only a browser of its own can start
// with; Chromium emulates it for a page.
async function inDarkMode(page, read) {
  if (browserName === "chromium") {
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
    const shown = await read(page);
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "light" }]);
    return shown;
  }
  const dark = await launch({ "layout.css.prefers-color-scheme.content-override": 0 });
  try {
    const darkPage = await dark.newPage();
    await darkPage.setViewport({ width: 1280, height: 800 });
    return await read(darkPage);
  } finally {
    await dark.close();
  }
}

// Two times from a key press, measured in the page: to the end of the page's own work for it (its
// script, then the style and layout that it leaves, forced here), and to the second frame drawn
// after it, which holds the browser's painting and the wait for frames too.
async function stepTimes(page, key, count) {
  await page.evaluate(() => {
    window.stepTimes = { work: [], frames: [] };
    let pressed = 0;
    window.addEventListener("keydown", (event) => {
      pressed = event.timeStamp;
      requestAnimationFrame(() => requestAnimationFrame(() => window.stepTimes.frames.push(performance.now() - pressed)));
    }, { capture: true });
    // The page's own listener is on the document, so this one, on the window, runs after it.
    window.addEventListener("keydown", () => {
      document.body.getBoundingClientRect();
      window.stepTimes.work.push(performance.now() - pressed);
    });
  });
  for (let i = 0; i < count; i += 1) {
    await page.keyboard.press(key);
    await page.waitForFunction((k) => window.stepTimes.frames.length > k, {}, i);
  }
  return page.evaluate(() => window.stepTimes);
}
const median = (values) => sorted(values)[values.length >> 1];

// The runs timed, drawn once for both browsers: dot takes a while over a thousand vertices.
const timedSizes = [10, 100, 1000];
function makeTimedPages(folder) {
  for (const n of timedSizes) {
    const run = runOf(`random_${n}`, randomInput(n, n, 1.5 * n));
    writeFileSync(join(folder, `random_${n}.html`), readFileSync(run.path));
    writeFileSync(join(folder, `random_${n}.json`), JSON.stringify({ seconds: run.seconds, input: randomInput(n, n, 1.5 * n) }));
    console.log(`random run of ${n} vertices: scc-draw --steps took ${run.seconds.toFixed(2)} s`);
  }
}

// The page's first contentful paint, waited for: the entry is recorded a little after the page
// has shown its first step.
function firstDrawOf(page) {
  return page.evaluate(() => new Promise((resolve) => {
    new PerformanceObserver((entries) => {
      const paint = entries.getEntriesByName("first-contentful-paint")[0];
      if (paint) resolve(paint.startTime);
    }).observe({ type: "paint", buffered: true });
    setTimeout(() => resolve(-1), 5000);
  }));
}

// The bars at 1,000 vertices: the page's own work for a step, and the whole step to its second
// frame, six frames at 60 Hz. A full CI run leaves this machine slower at 1,000 vertices than a
// quiet one (a step's work 17 to 19 ms at the lines level, against 10), so the bars stand clear
// of that and well below the 90 ms that a step once took. A shared machine busy elsewhere for a
// moment is given three rounds; a slow page is slow in every one.
const workBar = 30;
const framesBar = 100;
const rounds = 3;

// The medians of 20 steps from the middle of a level.
async function stepsAt(page, run, level) {
  await open(page, `${run.url}#step=${Math.floor(levelsOf(run.moments)[level].length / 2)}&detail=${level}`);
  const { work, frames } = await stepTimes(page, "ArrowRight", 20);
  return { work: median(work), frames: median(frames), worstFrames: Math.max(...frames) };
}

async function measure(page, folder) {
  const levels = ["lines", "vertices", "edges"];
  const runs = new Map();
  const steps = new Map();
  for (const n of timedSizes) {
    const made = JSON.parse(readFileSync(join(folder, `random_${n}.json`), "utf8"));
    const transcript = spawnSync(scc, { input: made.input, encoding: "utf8", maxBuffer: 1 << 28 }).stdout;
    const { analysis, lists } = readTranscript(transcript);
    const search = kosaraju(lists);
    const path = join(folder, `random_${n}.html`);
    const run = { name: `random_${n}`, url: `file://${path}`, path, analysis, lists, search, moments: momentsOf(search, lists.length) };
    runs.set(n, run);
    const started = Date.now();
    await open(page, `${run.url}#step=1&detail=edges`);
    const firstDraw = await firstDrawOf(page);
    const opened = Date.now() - started;
    const atSize = {};
    for (const level of levels) atSize[level] = await stepsAt(page, run, level);
    steps.set(n, atSize);
    const shown = levels.map((level) => `${level} ${atSize[level].work.toFixed(1)} / ${atSize[level].frames.toFixed(1)} ms (worst ${atSize[level].worstFrames.toFixed(1)})`);
    console.log(`${browserName}, ${n} vertices: page ${(statSync(path).size / 1024).toFixed(0)} KiB, scc-draw --steps ${made.seconds.toFixed(2)} s, first draw ${firstDraw.toFixed(0)} ms (${opened} ms to open), a step's work / to its second frame: ${shown.join(", ")}`);
  }
  const largest = timedSizes[timedSizes.length - 1];
  for (const level of levels) {
    let { work, frames } = steps.get(largest)[level];
    for (let round = 2; round <= rounds && (work >= workBar || frames >= framesBar); round += 1) {
      const again = await stepsAt(page, runs.get(largest), level);
      console.log(`${browserName}, ${level} level, round ${round}: a step's work ${again.work.toFixed(1)} ms, to its second frame ${again.frames.toFixed(1)} ms`);
      work = Math.min(work, again.work);
      frames = Math.min(frames, again.frames);
    }
    check(work < workBar, `${browserName}: a step's work at ${level} level takes ${work.toFixed(1)} ms at ${largest} vertices, in the best of ${rounds} rounds`);
    check(frames < framesBar, `${browserName}: a step at ${level} level takes ${frames.toFixed(1)} ms to its second frame at ${largest} vertices, in the best of ${rounds} rounds`);
  }
}

function launch(firefoxPreferences = {}) {
  return puppeteer.launch({
    browser: browserName === "firefox" ? "firefox" : "chrome",
    executablePath: executable,
    headless: true,
    // Chromium will not start as root without this, which only the machines running as root need.
    args: browserName === "chromium" && process.getuid?.() === 0 ? ["--no-sandbox"] : [],
    extraPrefsFirefox: firefoxPreferences,
    timeout: 60000,
  });
}

if (mode === "--make-pages") {
  makeTimedPages(process.argv[8]);
  await finish(failures === 0 ? 0 : 1);
}

try {
  browser = await launch();
  const page = await browser.newPage();
  page.on("pageerror", (error) => check(false, `the page's script failed: ${error.message}`));
  await page.setViewport({ width: 1280, height: 800 });
  if (mode === "--speed") {
    await measure(page, process.argv[8]);
  } else {
    const worked = runOf("worked_run", null);
    await open(page, worked.url);
    await checkSteps(page, worked, true);
    for (const name of ["three_components", "edge_kinds"]) {
      const run = runOf(name, null);
      await open(page, run.url);
      await checkSteps(page, run, true);
    }
    // Vertices of the user's own shape show each step as circles do.
    const boxed = runOf("edge_kinds_boxed", readFileSync(join(cases, "edge_kinds.in"), "utf8"), ["-Nshape=box"]);
    await open(page, boxed.url);
    await checkSteps(page, boxed, true);
    for (const seed of [3, 17, 2026, 99991]) {
      const run = runOf(`random_${seed}`, randomInput(seed, 5 + (seed % 20), 1.5 * (5 + (seed % 20))));
      await open(page, run.url);
      await checkSteps(page, run, false);
    }
    const large = runOf("random_100", randomInput(100, 100, 200));
    await open(page, large.url);
    await checkSteps(page, large, false);
    await checkControls(page, worked, large);
    if (screenshots) {
      for (const level of ["lines", "vertices", "edges"]) {
        const steps = levelsOf(large.moments)[level];
        await open(page, `${large.url}#step=${Math.floor(steps.length / 2)}&detail=${level}`);
        await page.screenshot({ path: join(screenshots, `${browserName}-100-${level}.png`) });
        await open(page, `${worked.url}#step=${Math.floor(levelsOf(worked.moments)[level].length / 2)}&detail=${level}`);
        await page.screenshot({ path: join(screenshots, `${browserName}-worked-${level}.png`) });
      }
    }
  }
} catch (error) {
  check(false, `the browser could not be driven: ${error.stack ?? error}`);
}
console.log(failures === 0 ? `${browserName}: every step as the transcripts imply` : `${browserName}: ${failures} failures`);
await finish(failures === 0 ? 0 : 1);
