// The replay page (scc-draw --steps) in a real browser: headless Chromium, driven through the
// DevTools protocol. For the worked run, a run whose stack holds vertices already placed, and
// random runs, the page is opened at #step=K and the DOM read as the browser left it after its
// script ran: which vertices show their finish numbers and double outlines, which boxes are lit,
// which way the edges point, the stack column, the highlighted transcript line and "step K of
// M", and that the highlighted line is in view. All of it is held against what the transcript
// implies, worked out here from its lines alone. Then the keys: Right, Left, End, Home, Space
// to play and pause, and Tab; and dark mode.
// Usage: node --experimental-websocket steps_page_test.mjs SCC SCC_DRAW CHROMIUM CASES
import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const [scc, draw, chromium, cases] = process.argv.slice(2);
const work = mkdtempSync(join(tmpdir(), "scc-steps-"));
let failures = 0;
let browser = null;

// Ends the browser with all its processes, which write into its profile until they are gone,
// then removes the test's folder.
async function finish(status) {
  if (browser && browser.exitCode === null && browser.signalCode === null) {
    const exited = new Promise((resolve) => browser.once("exit", resolve));
    process.kill(-browser.pid, "SIGKILL");
    await Promise.race([exited, sleep(5000)]);
  }
  rmSync(work, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  process.exit(status);
}
// A browser that hangs must not hold the test up for long.
setTimeout(() => {
  console.log("FAIL: the browser test took more than three minutes");
  finish(1);
}, 180000).unref();

function check(holds, what) {
  if (holds) return;
  failures += 1;
  console.log(`FAIL: ${what}`);
}
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// What each step of the page must show, from the transcript's own lines.
function expectedSteps(transcript) {
  const lines = transcript.split("\n").map((line) => line.replace(/[ \t\r]+$/, ""));
  const analysis = lines.slice(lines.indexOf("SCC Constructor: Creating reverse graph...")).filter((line) => line !== "");
  const numbers = (pattern) => analysis.map((line) => pattern.exec(line)).filter(Boolean).map((match) => Number(match[1]));
  const finishOrder = numbers(/^dfsSCC\(\) pushing (\d+) onto stack$/);
  const roots = numbers(/^constructor phase 2: {2}getting reading to call dfs on vid = (\d+)$/);
  const componentOf = [];
  for (const line of analysis.slice(analysis.findIndex((line) => /^-{71}$/.test(line)) + 1)) {
    const [vertex, component] = line.split(" : ").map(Number);
    componentOf[vertex] = component;
  }
  const sorted = (values) => [...values].sort((a, b) => a - b);
  const verticesOf = (components) => sorted(componentOf.map((c, v) => (components.includes(c) ? v : -1)).filter((v) => v >= 0));
  const steps = [];
  const add = (state) => steps.push({ ...state, finished: sorted(state.finished), roots: sorted(state.roots), lit: sorted(state.lit), stack: [...state.stack].reverse() });
  let state = { finished: [], roots: [], lit: [], stack: [], reversed: false, current: null };
  add(state);
  state = { ...state, reversed: true, current: analysis[0] };
  add(state);
  finishOrder.forEach((vertex, place) => {
    state = { ...state, finished: finishOrder.slice(0, place + 1), stack: finishOrder.slice(0, place + 1), current: analysis[2 + place] };
    add(state);
  });
  state = { ...state, reversed: false, current: analysis[2 + finishOrder.length] };
  add(state);
  const stack = [...finishOrder];
  roots.forEach((root, component) => {
    while (componentOf[stack[stack.length - 1]] < component) stack.pop();
    check(stack.pop() === root, `the transcript's search ${component} starts from the top of the stack`);
    state = { ...state, roots: roots.slice(0, component + 1), lit: [...Array(component + 1).keys()], stack: [...stack], current: analysis[3 + finishOrder.length + component] };
    add(state);
  });
  state = { ...state, stack: [], current: analysis[3 + finishOrder.length + roots.length] };
  add(state);
  return { steps, verticesOf };
}

// The page's state as the DOM shows it, read from what is visible, not from the page's script.
const readPage = `(() => {
  const svg = document.querySelector("#picture svg");
  const title = (g) => g.querySelector("title").textContent;
  const shown = (element) => { const style = getComputedStyle(element); return style.visibility !== "hidden" && style.display !== "none"; };
  const vertices = [...svg.querySelectorAll("g.node")].filter((g) => /^\\d+$/.test(title(g)));
  const numbers = (groups) => groups.map((g) => Number(title(g).replace("cluster_", ""))).sort((a, b) => a - b);
  const directions = [...svg.querySelectorAll("g.edge")].map((g) => {
    const [head, ...others] = g.querySelectorAll("polygon");
    return shown(head) && !others.some(shown) ? "forward" : !shown(head) && others.some(shown) ? "reversed" : "unclear";
  });
  return JSON.stringify({
    finished: numbers(vertices.filter((g) => shown(g.querySelectorAll("text")[1]))),
    roots: numbers(vertices.filter((g) => { const e = [...g.querySelectorAll("ellipse")]; return e.length > 1 && e.every(shown); })),
    lit: numbers([...svg.querySelectorAll("g.cluster")].filter((g) => getComputedStyle(g.querySelector("polygon")).fill !== "none")),
    directions: [...new Set(directions)],
    stack: [...document.querySelectorAll("#stack li")].map((li) => Number(li.textContent)),
    current: document.querySelector("#lines li.current")?.textContent ?? null,
    position: document.getElementById("position").textContent,
    hash: location.hash,
    currentInView: (() => {
      const item = document.querySelector("#lines li.current");
      if (!item) return true;
      const list = document.getElementById("lines").getBoundingClientRect();
      const line = item.getBoundingClientRect();
      return line.top >= list.top - 1 && line.bottom <= list.bottom + 1;
    })(),
    background: getComputedStyle(document.body).backgroundColor,
    focused: document.activeElement.id,
    focusOutline: getComputedStyle(document.activeElement).outlineStyle,
  });
})()`;

async function openBrowser() {
  const profile = join(work, "profile");
  const flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`, "--remote-debugging-port=0"];
  // Chromium will not start as root without this, which only the machines running as root need.
  if (process.getuid?.() === 0) flags.push("--no-sandbox");
  // In a process group of its own, so that its helper processes end with it.
  browser = spawn(chromium, [...flags, "about:blank"], { stdio: "ignore", detached: true });
  const portFile = join(profile, "DevToolsActivePort");
  for (let wait = 0; wait < 300 && !existsSync(portFile); wait += 1) await sleep(100);
  const port = readFileSync(portFile, "utf8").split("\n")[0];
  const targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
  const socket = new WebSocket(targets.find((target) => target.type === "page").webSocketDebuggerUrl);
  await new Promise((resolve, reject) => { socket.onopen = resolve; socket.onerror = reject; });
  const answers = new Map();
  let lastId = 0;
  socket.onmessage = (event) => {
    const message = JSON.parse(event.data);
    answers.get(message.id)?.(message);
  };
  return (method, params = {}) => new Promise((resolve) => {
    lastId += 1;
    answers.set(lastId, resolve);
    socket.send(JSON.stringify({ id: lastId, method, params }));
  });
}

async function evaluate(send, expression) {
  const answer = await send("Runtime.evaluate", { expression, returnByValue: true });
  return answer.result?.result?.value;
}

// Opens the page afresh at `hash`, as a link or a reload would, and waits for its script.
async function open(send, url) {
  await send("Page.navigate", { url: "about:blank" });
  await send("Page.navigate", { url });
  for (let wait = 0; wait < 200; wait += 1) {
    if (await evaluate(send, `document.readyState === "complete" && /^step/.test(document.getElementById("position")?.textContent ?? "")`)) break;
    await sleep(25);
  }
  return JSON.parse(await evaluate(send, readPage));
}

async function press(send, key, code, keyCode) {
  for (const type of ["keyDown", "keyUp"])
    await send("Input.dispatchKeyEvent", { type, key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode });
  return JSON.parse(await evaluate(send, readPage));
}

function runOf(name, input) {
  const transcriptPath = join(work, `${name}.txt`);
  const transcript = input === null ? readFileSync(join(cases, `${name}.out`), "utf8") : spawnSync(scc, { input, encoding: "utf8" }).stdout;
  writeFileSync(transcriptPath, transcript);
  const page = join(work, `${name}.html`);
  const drawn = spawnSync(draw, ["--steps", "-o", page, transcriptPath], { encoding: "utf8" });
  check(drawn.status === 0 && drawn.stderr === "", `${name}: scc-draw --steps: ${drawn.stderr}`);
  return { transcript, url: `file://${page}` };
}

// A small random run with pairs drawn from a generator of its own, the same every time.
function randomInput(seed) {
  let x = seed;
  const below = (bound) => { x = (x * 1103515245 + 12345) % 2147483648; return x % bound; };
  const n = 5 + below(20);
  let input = `${n}\n`;
  for (let pair = 1.5 * n; pair > 0; pair -= 1) input += `${below(n)} ${below(n)}\n`;
  return `${input}-1 -1\n`;
}

async function checkSteps(send, name, run, every) {
  const { steps } = expectedSteps(run.transcript);
  const chosen = every ? steps.keys() : new Set([0, 1, 2, steps.length >> 1, steps.length - 3, steps.length - 2, steps.length - 1]);
  for (const k of chosen) {
    const shown = await open(send, `${run.url}#step=${k + 1}`);
    const expected = steps[k];
    const at = `${name}, step ${k + 1}`;
    check(shown.position === `step ${k + 1} of ${steps.length}`, `${at}: position "${shown.position}"`);
    check(shown.hash === `#step=${k + 1}`, `${at}: address ${shown.hash}`);
    check(shown.currentInView, `${at}: the highlighted line is out of view`);
    for (const part of ["finished", "roots", "lit", "stack", "current"])
      check(same(shown[part], expected[part]), `${at}: ${part} ${JSON.stringify(shown[part])}, expected ${JSON.stringify(expected[part])}`);
    const direction = expected.reversed ? "reversed" : "forward";
    check(shown.directions.length === 0 || same(shown.directions, [direction]), `${at}: edges ${shown.directions}, expected ${direction}`);
  }
}

try {
  const send = await openBrowser();
  await send("Page.enable");
  const worked = runOf("worked_run", null);
  await checkSteps(send, "the worked run", worked, true);
  await checkSteps(send, "three components", runOf("three_components", null), true);
  for (const seed of [3, 17, 2026, 99991]) await checkSteps(send, `random run ${seed}`, runOf(`random_${seed}`, randomInput(seed)), false);

  // The keys, from the first step of the worked run, whose page has 9 steps.
  await open(send, `${worked.url}#step=1`);
  const keys = [["ArrowRight", "ArrowRight", 39, 2], ["ArrowRight", "ArrowRight", 39, 3], ["ArrowLeft", "ArrowLeft", 37, 2], ["End", "End", 35, 9], ["Home", "Home", 36, 1]];
  for (const [key, code, keyCode, step] of keys) {
    const shown = await press(send, key, code, keyCode);
    check(shown.position === `step ${step} of 9` && shown.hash === `#step=${step}`, `after ${key}: ${shown.position}, ${shown.hash}`);
  }
  // Space plays, from where the page stands, and pauses again.
  await press(send, " ", "Space", 32);
  await sleep(1300);
  const played = await press(send, " ", "Space", 32);
  check(/^step ([2-9]) of 9$/.test(played.position), `Space plays and pauses: ${played.position}`);
  await sleep(1000);
  const paused = JSON.parse(await evaluate(send, readPage));
  check(paused.position === played.position, `paused at ${played.position}, then ${paused.position}`);
  await open(send, `${worked.url}#step=1`);
  const tabbed = await press(send, "Tab", "Tab", 9);
  check(tabbed.focused === "first" && tabbed.focusOutline !== "none", `Tab reaches the first button with a visible focus: ${tabbed.focused}, ${tabbed.focusOutline}`);
  // Dark mode: the page's own colours turn, the picture keeps its light ground.
  const light = await open(send, `${worked.url}#step=1`);
  await send("Emulation.setEmulatedMedia", { features: [{ name: "prefers-color-scheme", value: "dark" }] });
  const dark = await open(send, `${worked.url}#step=1`);
  check(light.background !== dark.background, `the page in dark mode: ${light.background}, then ${dark.background}`);
} catch (error) {
  check(false, `the browser could not be driven: ${error}`);
}
console.log(failures === 0 ? "all steps as the transcripts imply" : `${failures} failures`);
await finish(failures === 0 ? 0 : 1);
