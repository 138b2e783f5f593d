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
// The layout every page is drawn with (scc-draw's --layout), or scc-draw's own choice.
const layout = process.env.SCC_DRAW_LAYOUT;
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
  const analysis = lines
    .slice(lines.indexOf("SCC Constructor: Creating reverse graph..."))
    .filter((line) => line !== "");
  // The last adjacency printout: the lines "v-> a, b," before the transition.
  const lists = [];
  for (const line of lines.slice(0, lines.indexOf("Ready to perform topological sort") + 1)) {
    const match = /^(\d+)->(.*)$/.exec(line);
    if (match)
      lists[Number(match[1])] = match[2]
        .split(",")
        .map((t) => t.trim())
        .filter(Boolean)
        .map(Number);
  }
  const n = Number(/to (-?\d+) \(inclusive\)/.exec(transcript)[1]) + 1;
  return { analysis, lists: Array.from({ length: n }, (_, v) => lists[v] ?? []) };
}

// Kosaraju's two passes with nested calls, every step recorded as [kind, vertex, edge, edge kind],
// with the last line each writes, if any: the report writes the rest of the transcript.
function kosaraju(lists, lastLine) {
  const n = lists.length;
  const edges = [];
  const edgeIndex = new Map();
  lists.forEach((list, from) =>
    list.forEach((to) => {
      edgeIndex.set(`${from}->${to}`, edges.length);
      edges.push([from, to]);
    }),
  );
  const reversed = lists.map(() => []);
  lists.forEach((list, from) => list.forEach((to) => reversed[to].push(from)));
  const events = [];
  const record = (kind, vertex = -1, edge = -1, edgeKind = "", line = null) =>
    events.push({ kind, vertex, edge, edgeKind, line });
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
      else
        record(
          "passOver",
          v,
          cell,
          !finished[t] ? "back" : reachedAt[t] > reachedAt[v] ? "forward" : "cross",
        );
    }
    finished[v] = true;
    record("finish", v, -1, "", isFirstPass ? `dfsSCC() pushing ${v} onto stack` : null);
    if (isFirstPass) order.push(v);
  };
  record("reversal", -1, -1, "", "SCC Constructor: Creating reverse graph...");
  record("firstPass", -1, -1, "", "SCC Constructor: Compare to original graph...");
  for (let v = 0; v < n; v += 1) {
    if (reachedAt[v] !== undefined) record("startReached", v);
    else search(reversed, v, -1, true);
  }
  record(
    "secondPass",
    -1,
    -1,
    "",
    "SCC Constructor Running DFS on ORIGINAL graph, in reverse-post order from REVERSE graph...:",
  );
  reachedAt = [];
  finished = [];
  count = 0;
  for (const v of [...order].reverse()) {
    if (reachedAt[v] !== undefined) {
      record("popReached", v);
      continue;
    }
    record(
      "popUnreached",
      v,
      -1,
      "",
      `constructor phase 2:  getting reading to call dfs on vid = ${v}`,
    );
    search(lists, v, -1, false);
  }
  record("report", -1, -1, "", lastLine);
  return { events, edges, reversed };
}

// What the page must show after each event, replayed here from the start, naively. d and f come
// from one clock of the first pass, ticking at every reach and every finish.
function momentsOf({ events, edges }, n, analysis) {
  const moments = [];
  const s = {
    pass: 0,
    d: [],
    f: [],
    joined: [],
    path: [],
    stack: [],
    kinds: new Map(),
    components: 0,
    lit: 0,
    roots: [],
    clock: 0,
    root: -1,
    line: null,
    lineIndex: -1,
    looked: [],
  };
  // The vertex whose list holds an event's cell, in the graph the pass walks.
  const ownerOf = (event) => (event.edge < 0 ? -1 : edges[event.edge][s.pass === 1 ? 1 : 0]);
  for (const event of events) {
    const v = event.vertex;
    let endsSearch = false;
    if (event.kind === "firstPass") s.pass = 1;
    if (event.kind === "secondPass") {
      s.pass = 2;
      s.kinds = new Map();
      s.looked = [];
    }
    const owner = ["reach", "passOver"].includes(event.kind) ? ownerOf(event) : -1;
    const cell = owner < 0 ? null : [owner, s.looked[owner] ?? 0];
    if (owner >= 0) s.looked[owner] = (s.looked[owner] ?? 0) + 1;
    if (event.kind === "report") {
      s.pass = 3;
      s.lit = s.components;
    }
    if (event.kind === "reach") {
      if (event.edge < 0) s.root = v;
      if (s.pass === 1) s.d[v] = ++s.clock;
      else s.joined[v] = s.components - 1;
      s.path.push(v);
      if (event.edge >= 0) s.kinds.set(event.edge, "tree");
    }
    if (event.kind === "passOver") s.kinds.set(event.edge, event.edgeKind);
    if (event.kind === "finish") {
      s.path.pop();
      if (s.pass === 1) {
        s.f[v] = ++s.clock;
        s.stack.push(v);
      } else if (v === s.root) {
        endsSearch = true;
        s.lit += 1;
      }
    }
    if (event.kind === "popReached" || event.kind === "popUnreached") s.stack.pop();
    if (event.kind === "popUnreached") {
      s.components += 1;
      s.roots.push(v);
    }
    if (event.line) {
      s.line = event.line;
      s.lineIndex = event.kind === "report" ? analysis.length - 1 : s.lineIndex + 1;
    }
    const child = (e) => edges[e][s.pass === 1 ? 0 : 1];
    moments.push({
      event: { ...event, endsSearch, pass: s.pass },
      pass: s.pass,
      current: v,
      currentEdge: event.edge,
      path: [...s.path],
      stack: [...s.stack].reverse(),
      labels: Array.from({ length: n }, (_, u) => (s.d[u] ? `${s.d[u]}/${s.f[u] ?? ""}` : "")),
      kinds: edges.map((_, e) => s.kinds.get(e) ?? ""),
      onPath: edges.map((_, e) => s.kinds.get(e) === "tree" && s.path.includes(child(e))),
      joined: Array.from({ length: n }, (_, u) => (s.pass >= 2 ? (s.joined[u] ?? -1) : -1)),
      reached: Array.from({ length: n }, (_, u) =>
        s.pass === 1 ? (s.f[u] ? "finished" : s.d[u] ? "open" : "") : "",
      ),
      roots: s.pass >= 2 ? sorted(s.roots) : [],
      lit: s.lit,
      line: s.line,
      written: analysis.slice(0, s.lineIndex + 1),
      looked: Array.from({ length: n }, (_, u) => s.looked[u] ?? 0),
      cell,
    });
  }
  return moments;
}

// The levels: lines, one step per line written (a second-pass search's step is its end);
// vertices, besides those each vertex reached and finished and each phase-2 pop; edges, besides
// those each cell passed over, and each start vertex and pop passed over as reached already.
const levelsOf = (moments) => {
  const at = { lines: [-1], vertices: [-1], edges: [-1] };
  moments.forEach(({ event }, i) => {
    const isLine =
      ["reversal", "firstPass", "secondPass", "report"].includes(event.kind) ||
      (event.kind === "finish" && (event.line || event.endsSearch));
    const isVertex = isLine || ["reach", "finish", "popUnreached"].includes(event.kind);
    if (isLine) at.lines.push(i);
    if (isVertex) at.vertices.push(i);
    if (isVertex || ["passOver", "popReached", "startReached"].includes(event.kind))
      at.edges.push(i);
  });
  return at;
};
// The pseudo-code lines each kind of event lights: the line it carries out, and the loop it is
// a turn of. A search's root is reached from the start loop in the first pass, from its pop in
// the second; a tree edge's target is reached through a cell.
const codeTable = {
  reversal: ["reversal", null],
  firstPass: ["firstPass", null],
  startReached: ["firstLoop", null],
  firstRoot: ["reach", "firstLoop"],
  secondRoot: ["reach", null],
  descend: ["descend", "look"],
  passOver: ["passOver", "look"],
  finish: ["finish", null],
  component: ["component", "secondLoop"],
  secondPass: ["secondPass", null],
  popReached: ["popReached", "secondLoop"],
  popUnreached: ["popUnreached", "secondLoop"],
  report: [null, null],
};
const codeLinesOf = (event) =>
  codeTable[
    event.kind === "finish" && event.endsSearch
      ? "component"
      : event.kind !== "reach"
        ? event.kind
        : event.edge >= 0
          ? "descend"
          : event.pass === 1
            ? "firstRoot"
            : "secondRoot"
  ];
const everyCodeLine = [
  "reversal",
  "firstPass",
  "firstLoop",
  "secondPass",
  "secondLoop",
  "popReached",
  "popUnreached",
  "reach",
  "look",
  "passOver",
  "descend",
  "finish",
  "component",
];

// ---- The page as the browser shows it ----

// Read from what is drawn: computed styles and text, the panels' items, the address.
function readPage() {
  // The picture shown: the passes' own, or at the report the grouped one.
  const svg = [...document.querySelectorAll("#view > svg")].find(
    (picture) => getComputedStyle(picture).display !== "none",
  );
  const title = (g) => g.querySelector("title")?.textContent ?? "";
  // A vertex's outlines: circles, or boxes where the user asked for them.
  const outline = "ellipse, polygon";
  const vertices = [];
  for (const g of svg.querySelectorAll("g.node"))
    if (/^\d+$/.test(title(g))) vertices[Number(title(g))] = g;
  const shown = (element) => {
    const style = getComputedStyle(element);
    return style.visibility !== "hidden" && style.display !== "none";
  };
  const numbers = (text) => (text.match(/[\d.]+/g) ?? []).map(Number);
  // A panel's entries as they stand on the screen, in reading order: rows from the top, each
  // from the left. A vertex is a number; what stands for those not shown, "K more".
  const fromTop = (selector) =>
    [...document.querySelectorAll(selector)]
      .map((li) => [li.getBoundingClientRect(), li.textContent])
      .sort(([a], [b]) => a.top - b.top || a.left - b.left)
      .map(([, text]) => (/^\d+$/.test(text) ? Number(text) : text));
  // Whether every entry of the panels stands wholly inside its panel, with nothing to scroll to.
  const panelsFit = ["stack", "path"].every((id) => {
    const list = document.getElementById(id);
    const box = list.getBoundingClientRect();
    return (
      list.scrollHeight <= list.clientHeight + 1 &&
      [...list.children].every((li) => {
        const r = li.getBoundingClientRect();
        return r.top >= box.top - 1 && r.bottom <= box.bottom + 1;
      })
    );
  });
  // The lists shown: whose graph, each row's cells, the cells looked at, the cell this step looks
  // at and the marked row, all by their look.
  const lists = document.querySelector(".lists:not([hidden])");
  const rows = [...(lists?.children ?? [])].map((row) => {
    const cells = [...row.querySelectorAll(".cell")];
    return {
      text: row.textContent.replace(/\s+/g, " ").trim(),
      looked: cells.filter((cell) => parseFloat(getComputedStyle(cell).opacity) < 1).length,
      current: cells.findIndex((cell) => getComputedStyle(cell).outlineStyle === "solid"),
      marked: getComputedStyle(row).backgroundColor === "rgb(255, 226, 138)",
    };
  });
  const edgeLooks = {};
  for (const g of svg.querySelectorAll("g.edge")) {
    const style = getComputedStyle(g.querySelector("path"));
    edgeLooks[title(g)] = {
      dashes: numbers(style.strokeDasharray === "none" ? "" : style.strokeDasharray).join(" "),
      width: parseFloat(style.strokeWidth),
      stroke: style.stroke,
    };
  }
  const view = document.getElementById("view").getBoundingClientRect();
  const inside = (box, rect, slack = 1) =>
    box.left >= rect.left - slack &&
    box.right <= rect.right + slack &&
    box.top >= rect.top - slack &&
    box.bottom <= rect.bottom + slack;
  // The page names no box: each is known by the vertices inside it.
  const middle = (element) => {
    const r = element.getBoundingClientRect();
    return [r.x + r.width / 2, r.y + r.height / 2];
  };
  const boxes = [...svg.querySelectorAll("g.cluster")].map((g) => {
    const polygon = g.querySelector("polygon");
    const rect = polygon.getBoundingClientRect();
    const members = vertices
      .map((v, id) => {
        const [x, y] = middle(v);
        return x > rect.left && x < rect.right && y > rect.top && y < rect.bottom ? id : -1;
      })
      .filter((id) => id >= 0);
    return {
      members,
      lit: getComputedStyle(polygon).fill !== "none",
      colour: polygon.getAttribute("fill"),
    };
  });
  // A vertex's id and its d/f as drawn on screen: the font's size times the picture's scale.
  const onScreen = (text) =>
    text ? parseFloat(getComputedStyle(text).fontSize) * text.getScreenCTM().a : 0;
  const texts = [...svg.querySelectorAll("text")]
    .filter((t) => shown(t) && !t.closest("#key"))
    .map((t) => t.textContent);
  const litLine = document.querySelector("#lines li.current");
  const current = vertices.findIndex(
    (g) => g && getComputedStyle(g.querySelector(outline)).stroke === "rgb(214, 0, 111)",
  );
  const currentBox = current >= 0 ? vertices[current].getBoundingClientRect() : null;
  return {
    current,
    currentInView:
      !currentBox ||
      (currentBox.left >= view.left - 1 &&
        currentBox.right <= view.right + 1 &&
        currentBox.top >= view.top - 1 &&
        currentBox.bottom <= view.bottom + 1),
    currentTextHeight:
      current >= 0 ? vertices[current].querySelector("text").getBoundingClientRect().height : 0,
    textSizes: vertices.map((g) => [...g.querySelectorAll("text")].slice(0, 2).map(onScreen)),
    allInView: vertices.every((g) => inside(g.getBoundingClientRect(), view)),
    // The page's words as shown: the picture's texts each by their own look, since Firefox's
    // innerText takes the picture's hidden texts too.
    words: [
      ...["header", "aside", "#key"].map((selector) => document.querySelector(selector).innerText),
      ...texts,
    ].join("\n"),
    namingTitles: [...svg.querySelectorAll("title")]
      .map((t) => t.textContent)
      .filter((t) => /cluster|label/.test(t)),
    labels: vertices.map((g) => {
      const text = g.querySelectorAll("text")[1];
      return text && shown(text) ? text.textContent : "";
    }),
    fills: vertices.map((g) => getComputedStyle(g.querySelector(outline)).fill),
    // A double outline: two rings shown, the outer one unfilled, so that the inner one shows.
    roots: vertices
      .map((g, v) => {
        const e = [...g.querySelectorAll(outline)];
        return e.length > 1 && e.every(shown) && getComputedStyle(e[1]).fill === "none" ? v : -1;
      })
      .filter((v) => v >= 0),
    edges: edgeLooks,
    boxes,
    pictures: document.querySelectorAll("#view > svg").length,
    stack: fromTop("#stack li"),
    path: fromTop("#path li"),
    panelsFit,
    listsOf: document.getElementById("lists-graph").textContent,
    rows,
    rowInView:
      !rows.some((row) => row.marked) ||
      inside(
        [...lists.children][rows.findIndex((row) => row.marked)].getBoundingClientRect(),
        lists.getBoundingClientRect(),
      ),
    // The transcript's lines shown, without their numbers, and the lit one, wholly in its panel.
    written: [...document.querySelectorAll("#lines li")]
      .filter(shown)
      .map((li) => li.lastChild.textContent),
    line: litLine?.lastChild.textContent ?? null,
    lineInView:
      !litLine ||
      inside(
        litLine.getBoundingClientRect(),
        document.getElementById("lines").getBoundingClientRect(),
      ),
    // The pseudo-code's lit lines, by their look: the step's own is marked, its loop outlined.
    code:
      [...document.querySelectorAll("#code li")].find(
        (li) => getComputedStyle(li).backgroundColor === "rgb(255, 226, 138)",
      )?.dataset.line ?? null,
    codeInView: [...document.querySelectorAll("#code li")]
      .filter((li) => getComputedStyle(li).backgroundColor === "rgb(255, 226, 138)")
      .every((li) =>
        inside(
          li.getBoundingClientRect(),
          document.getElementById("code-panel").getBoundingClientRect(),
        ),
      ),
    loop:
      [...document.querySelectorAll("#code li")].find(
        (li) => getComputedStyle(li).outlineStyle === "dashed",
      )?.dataset.line ?? null,
    following: document.getElementById("follow").getAttribute("aria-pressed") === "true",
    overviewShown: shown(document.getElementById("overview")),
    score: document.getElementById("score").textContent,
    scrubber: Number(document.getElementById("scrubber").value),
    position: document.getElementById("position").textContent,
    context: document.getElementById("context").textContent,
    explanation: document.getElementById("explanation").textContent,
    hash: location.hash,
    pressed: document.querySelector("button.detail[aria-pressed=true]")?.dataset.detail,
    pageScrolls:
      document.scrollingElement.scrollHeight > innerHeight + 1 ||
      document.scrollingElement.scrollWidth > innerWidth + 1,
    panelHeights: ["stack", "path"].map(
      (id) => document.getElementById(id).getBoundingClientRect().height,
    ),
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
  if (level === "edges")
    return { "8 4": "back", "1 5": "forward", "9 3 2 3": "cross" }[look.dashes] ?? "";
  return "";
}

// ColorBrewer's Set2, the components' colours, the first for component 0.
const set2 = [
  "#66c2a5",
  "#fc8d62",
  "#8da0cb",
  "#e78ac3",
  "#a6d854",
  "#ffd92f",
  "#e5c494",
  "#b3b3b3",
];
const rgb = (hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(", ")})`;
const fillOf = {
  "": "rgb(255, 255, 255)",
  open: "rgb(255, 224, 138)",
  finished: "rgb(212, 212, 212)",
};
const ordinal = (k) =>
  `${k}${k % 100 >= 11 && k % 100 <= 13 ? "th" : (["th", "st", "nd", "rd"][k % 10] ?? "th")}`;

async function open(page, url) {
  await page.goto("about:blank");
  await page.goto(url);
  await page.waitForFunction(() =>
    /^step \d+ of \d+$/.test(document.getElementById("position")?.textContent ?? ""),
  );
  return page.evaluate(readPage);
}
async function goTo(page, hash) {
  await page.evaluate((h) => {
    location.hash = h;
  }, hash);
  await page.waitForFunction(
    (h) =>
      location.hash === h &&
      document
        .getElementById("position")
        .textContent.startsWith(`step ${/step=(\d+)/.exec(h)[1]} `),
    {},
    hash,
  );
  return page.evaluate(readPage);
}
async function press(page, key) {
  await page.keyboard.press(key);
  return page.evaluate(readPage);
}

// A run's page, drawn with scc-draw's `options` besides --steps.
function runOf(name, input, options = []) {
  const transcript =
    input === null
      ? readFileSync(join(cases, `${name}.out`), "utf8")
      : spawnSync(scc, { input, encoding: "utf8", maxBuffer: 1 << 28 }).stdout;
  const transcriptPath = join(work, `${name}.txt`);
  writeFileSync(transcriptPath, transcript);
  const page = join(work, `${name}.html`);
  const started = Date.now();
  const layoutOption = layout ? [`--layout=${layout}`] : [];
  const drawn = spawnSync(
    draw,
    ["--steps", ...layoutOption, ...options, "-o", page, transcriptPath],
    {
      encoding: "utf8",
    },
  );
  const seconds = (Date.now() - started) / 1000;
  check(drawn.status === 0, `${name}: scc-draw --steps: ${drawn.stderr}`);
  return { ...modelOf(name, transcript), url: `file://${page}`, path: page, seconds };
}

// What the test expects of a run, from its transcript alone.
function modelOf(name, transcript) {
  const { analysis, lists } = readTranscript(transcript);
  const search = kosaraju(lists, analysis.at(-1));
  return {
    name,
    analysis,
    lists,
    search,
    moments: momentsOf(search, lists.length, analysis),
    codeLinesLit: new Set(),
  };
}

// The pairs of a run of twelve vertices in five components, whose passes meet every kind of edge.
const twelveVertexPairs =
  "0 1\n1 2\n2 0\n2 3\n3 4\n4 3\n4 5\n5 6\n6 7\n7 5\n1 8\n8 9\n9 8\n9 6\n10 0\n10 11\n11 10\n11 9\n0 2\n5 7\n10 9\n";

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
  check(
    data.events.length === expected.length,
    `${run.name}: ${data.events.length} events, expected ${expected.length}`,
  );
  check(same(data.edges, run.search.edges), `${run.name}: the page's edges`);
  expected.forEach((event, i) => {
    const [kind, vertex, edge, edgeKind, line] = data.events[i] ?? [];
    check(
      same([kind, vertex, edge, edgeKind], [event.kind, event.vertex, event.edge, event.edgeKind]),
      `${run.name}: event ${i} is ${JSON.stringify(data.events[i])}, expected ${JSON.stringify(event)}`,
    );
    check(
      event.line
        ? data.lines[line] === event.line && run.analysis[line] === event.line
        : line === -1,
      `${run.name}: event ${i} points at line ${line}`,
    );
  });
}

// Nothing on the page names a component the second pass has not completed, counts the
// components to come, or shows a transcript line not yet written.
function checkNothingGivenAway(shown, expected, at) {
  const named = [...shown.words.matchAll(/component (\d+)/g)].map((m) => Number(m[1]));
  check(
    named.every((c) => c < expected.lit),
    `${at}: the page names component ${named.find((c) => c >= expected.lit)} before its search ends`,
  );
  const counts = [...shown.words.matchAll(/(\d+) components?\b/g)].map((m) => Number(m[1]));
  check(
    counts.every((k) => k === expected.lit),
    `${at}: the page counts ${counts} components, with ${expected.lit} complete`,
  );
  check(
    !/of \d+ components/.test(shown.words),
    `${at}: the page says how many components there will be`,
  );
  check(
    same(shown.written, expected.written),
    `${at}: transcript shows ${shown.written.length} lines, expected the ${expected.written.length} written`,
  );
  check(shown.namingTitles.length === 0, `${at}: a title names a box: ${shown.namingTitles[0]}`);
}

// The stack and the open searches as the page shows them: every entry up to a dozen; past that,
// the entries nearest the top and how many more there are, where the others would stand.
const panelEntries = 12;
function entriesShown(vertices, topFirst) {
  if (vertices.length <= panelEntries) return vertices;
  const more = `${vertices.length - panelEntries + 1} more`;
  return topFirst
    ? [...vertices.slice(0, panelEntries - 1), more]
    : [more, ...vertices.slice(1 - panelEntries)];
}
// A list as the printout writes it, as the page shows it too.
const listLine = (v, list) => `${v}-> ${list.map((t) => `${t},`).join(" ")}`.trim();
const listsHeading = {
  reversed: "of the reversed graph, ascending",
  entered: "as entered, in the order typed",
};

// The lists panel: the lists of the graph the pass walks, the cells looked at, the one the step
// looks at, and the current vertex's row marked and in view.
function checkLists(shown, run, expected, at) {
  const isReversed = expected && (expected.pass === 1 || expected.event.kind === "reversal");
  const lists = isReversed ? run.search.reversed : run.lists;
  check(
    shown.listsOf === listsHeading[isReversed ? "reversed" : "entered"],
    `${at}: the lists are "${shown.listsOf}"`,
  );
  check(
    same(
      shown.rows.map((row) => row.text),
      lists.map((list, v) => listLine(v, list)),
    ),
    `${at}: the lists shown ${JSON.stringify(shown.rows.map((row) => row.text))}`,
  );
  const looked = expected?.looked ?? lists.map(() => 0);
  const [owner, index] = expected?.cell ?? [-1, -1];
  shown.rows.forEach((row, v) => {
    check(
      row.looked + (row.current >= 0 ? 1 : 0) === looked[v],
      `${at}: ${row.looked} cells of ${v}'s list shown looked at, expected ${looked[v]}`,
    );
    check(
      row.current === (v === owner ? index : -1),
      `${at}: cell ${row.current} of ${v}'s list marked, expected ${v === owner ? index : -1}`,
    );
    check(
      row.marked === (v === (expected?.current ?? -1)),
      `${at}: ${v}'s row marked ${row.marked}`,
    );
  });
  check(shown.rowInView, `${at}: the current vertex's row is out of its panel's view`);
}

// Every edge not yet shown as classified looks alike, whatever components its ends are in.
function checkEdgesAlike(shown, run, kindShownOf, at) {
  const looks = new Set(
    run.search.edges
      .filter((_, e) => kindShownOf(e) === "")
      .map(([from, to]) => JSON.stringify(shown.edges[`${from}->${to}`])),
  );
  check(looks.size <= 1, `${at}: edges not yet classified are drawn ${[...looks].join(" and ")}`);
}

// The components of a run from the test's own search: each vertex's, and the edges leaving each,
// in the order of the lists.
function componentsOf(run) {
  const componentOf = run.moments.at(-1).joined;
  const leaving = [];
  run.search.edges.forEach(([from, to], e) => {
    if (componentOf[from] !== componentOf[to]) (leaving[componentOf[from]] ??= []).push(e);
  });
  return { componentOf, leaving: (c) => leaving[c] ?? [] };
}
const arrow = (run, e) => `${run.search.edges[e][0]} → ${run.search.edges[e][1]}`;

// Why, in the step's words, with the run's own vertices: a component complete, and each edge
// leaving it, into a component found already; the second pass's start at the stack's top, whose
// component no edge leaves; and the report's rule with an edge of the run.
function checkWhy(shown, run, expected, at) {
  const { componentOf, leaving } = componentsOf(run);
  const words = shown.explanation;
  const event = expected.event;
  if (event.kind === "finish" && event.endsSearch) {
    const c = componentOf[event.vertex];
    const edges = leaving(c);
    for (const e of edges.slice(0, 3)) {
      const into = componentOf[run.search.edges[e][1]];
      check(
        into < c && words.includes(`${arrow(run, e)} (into component ${into})`),
        `${at}: "${words}" does not name ${arrow(run, e)}, leaving component ${c} into ${into}`,
      );
    }
    check(
      edges.length === 0
        ? words.includes("No edge leaves it")
        : edges.length <= 3 || words.includes(`the ${edges.length} edges leaving it`),
      `${at}: "${words}" does not say how many edges leave component ${c}: ${edges.length}`,
    );
  }
  if (event.kind === "secondPass" && expected.stack.length) {
    const top = expected.stack[0];
    check(
      leaving(componentOf[top]).length === 0 &&
        words.includes(
          `Its first pop is the stack's top, ${top}, which finished last in the first pass`,
        ) &&
        words.includes(`the search from ${top} cannot leave its component`),
      `${at}: "${words}" does not say why the second pass starts at ${top}`,
    );
  }
  if (event.kind === "report") {
    const e = run.search.edges.findIndex(([from, to]) => componentOf[from] !== componentOf[to]);
    const rule =
      e < 0
        ? "No edge joins two components."
        : `${arrow(run, e)} leads from component ${componentOf[run.search.edges[e][0]]} into component ${componentOf[run.search.edges[e][1]]}.`;
    check(words.includes(rule), `${at}: the report says "${words}", expected "${rule}"`);
  }
}

function checkStep(shown, run, level, step) {
  const steps = levelsOf(run.moments)[level];
  const at = `${run.name}, ${level} step ${step + 1}`;
  check(
    shown.position === `step ${step + 1} of ${steps.length}`,
    `${at}: position "${shown.position}"`,
  );
  check(shown.scrubber === step + 1, `${at}: the scrubber stands at ${shown.scrubber}`);
  check(shown.hash === `#step=${step + 1}&detail=${level}`, `${at}: address ${shown.hash}`);
  check(shown.pressed === level, `${at}: the level shown pressed is ${shown.pressed}`);
  const moment = steps[step];
  if (moment < 0) {
    check(
      shown.current === -1 &&
        shown.path.length === 0 &&
        shown.stack.length === 0 &&
        shown.labels.every((l) => l === "") &&
        shown.boxes.every((b) => !b.lit),
      `${at}: the graph as entered shows no search`,
    );
    checkNothingGivenAway(shown, { lit: 0, written: [] }, at);
    checkLists(shown, run, null, at);
    checkEdgesAlike(shown, run, () => "", at);
    return;
  }
  const expected = run.moments[moment];
  const componentOf = run.moments.at(-1).joined;
  const n = run.lists.length;
  check(
    shown.current === expected.current,
    `${at}: current vertex ${shown.current}, expected ${expected.current}`,
  );
  check(shown.currentInView, `${at}: the current vertex is out of view`);
  const wanted = {
    ...expected,
    path: entriesShown(expected.path, false),
    stack: entriesShown(expected.stack, true),
  };
  for (const part of ["path", "stack", "labels", "roots", "line"])
    check(
      same(shown[part], wanted[part]),
      `${at}: ${part} ${JSON.stringify(shown[part])}, expected ${JSON.stringify(wanted[part])}`,
    );
  check(shown.panelsFit, `${at}: the stack or the open searches do not fit their panels`);
  checkLists(shown, run, expected, at);
  checkWhy(shown, run, expected, at);
  check(shown.lineInView, `${at}: the lit transcript line is not wholly in its panel`);
  const [code, loop] = codeLinesOf(expected.event);
  check(
    shown.code === code && shown.loop === loop,
    `${at}: pseudo-code lines ${shown.code} in ${shown.loop}, expected ${code} in ${loop}`,
  );
  run.codeLinesLit.add(shown.code).add(shown.loop);
  checkNothingGivenAway(shown, expected, at);
  for (const box of shown.boxes) {
    const c = componentOf[box.members[0]];
    check(
      box.members.every((v) => componentOf[v] === c) && box.lit === c < expected.lit,
      `${at}: box of ${box.members} lit ${box.lit}, with ${expected.lit} components complete`,
    );
  }
  const boxColour = (v) => rgb(set2[componentOf[v] % set2.length]);
  // Where the passes have a picture of their own, it groups nothing until the report.
  check(
    shown.pictures === 1 || (shown.boxes.length === 0) === expected.pass < 3,
    `${at}: ${shown.boxes.length} boxes drawn in the ${expected.pass < 3 ? "passes" : "report"}`,
  );
  for (let v = 0; v < n; v += 1) {
    const joined = expected.joined[v];
    const fill =
      expected.pass < 2
        ? fillOf[expected.reached[v]]
        : joined < 0
          ? fillOf[""]
          : joined < expected.lit
            ? boxColour(v)
            : fillOf.open;
    check(shown.fills[v] === fill, `${at}: vertex ${v} filled ${shown.fills[v]}, expected ${fill}`);
  }
  const kindShownOf = (e) =>
    expected.onPath[e]
      ? "on-path"
      : level === "edges" || expected.kinds[e] === "tree"
        ? expected.kinds[e]
        : e === expected.currentEdge
          ? "current"
          : "";
  checkEdgesAlike(shown, run, kindShownOf, at);
  run.search.edges.forEach(([from, to], e) => {
    const look = shown.edges[`${from}->${to}`];
    const kind = kindShownOf(e) === "current" ? "" : kindShownOf(e);
    check(
      kindShown(look, level) === kind,
      `${at}: edge ${from}->${to} shown ${kindShown(look, level)} (${JSON.stringify(look)}), expected ${kind}`,
    );
    check(
      (look.stroke === "rgb(214, 0, 111)") === (e === expected.currentEdge),
      `${at}: edge ${from}->${to} marked current: ${look.stroke}`,
    );
  });
  const pass = { 0: "Before the first pass", 1: "First pass", 2: "Second pass", 3: "The report" }[
    expected.pass
  ];
  check(shown.context.startsWith(pass), `${at}: context "${shown.context}"`);
  if (["reach", "passOver", "finish"].includes(expected.event.kind))
    check(
      shown.context.includes(
        `search from ${run.moments.slice(0, moment + 1).findLast((m) => m.event.kind === "reach" && m.event.edge < 0).current}`,
      ),
      `${at}: context "${shown.context}" names the search's root`,
    );
  if (expected.pass >= 2)
    check(
      shown.context.includes(`${expected.lit} component${expected.lit === 1 ? "" : "s"} complete`),
      `${at}: context "${shown.context}" counts ${expected.lit} components complete`,
    );
  if (expected.event.kind === "passOver") {
    check(
      shown.explanation.includes(`a ${expected.event.edgeKind} edge`),
      `${at}: explanation "${shown.explanation}" names the ${expected.event.edgeKind} edge`,
    );
    // The first pass walks the reversed graph: its cell for the edge from -> to is in to's list, and names from.
    const [from, to] = run.search.edges[expected.event.edge];
    const named = expected.pass === 1 ? from : to;
    check(
      shown.explanation.includes(`The cell of ${expected.event.vertex}'s list names ${named},`),
      `${at}: explanation "${shown.explanation}" names ${named} as the cell's vertex`,
    );
  }
  if (expected.event.kind === "finish" && expected.pass === 1) {
    const v = expected.current;
    check(
      shown.explanation.includes(
        `finishes at ${expected.labels[v].split("/")[1]}: pushed, ${ordinal(expected.stack.length)} on the stack`,
      ),
      `${at}: explanation "${shown.explanation}" gives the finish time and the stack place`,
    );
  }
}

// Every step of every level, or a spread of them.
async function checkSteps(page, run, every) {
  await checkEvents(page, run);
  for (const [level, steps] of Object.entries(levelsOf(run.moments))) {
    const chosen = every
      ? [...steps.keys()]
      : [
          ...new Set([
            0,
            1,
            2,
            3,
            steps.length >> 2,
            steps.length >> 1,
            (3 * steps.length) >> 2,
            steps.length - 3,
            steps.length - 2,
            steps.length - 1,
          ]),
        ].filter((k) => k >= 0 && k < steps.length);
    const marked = new Map();
    for (const step of chosen) {
      const shown = await goTo(page, `#step=${step + 1}&detail=${level}`);
      checkStep(shown, run, level, step);
      const pass = steps[step] >= 0 ? run.moments[steps[step]].pass : 0;
      shown.rows.forEach(({ current }, v) => {
        const cell = `${pass}: ${v}'s cell ${current}`;
        if (current >= 0) marked.set(cell, (marked.get(cell) ?? 0) + 1);
      });
    }
    // Each pass looks at every cell of its graph once, each at a step of its own.
    if (every && level === "edges") {
      const cells = [];
      run.search.reversed.forEach((list, v) =>
        list.forEach((_, i) => cells.push(`1: ${v}'s cell ${i}`)),
      );
      run.lists.forEach((list, v) => list.forEach((_, i) => cells.push(`2: ${v}'s cell ${i}`)));
      check(
        marked.size === cells.length && cells.every((cell) => marked.get(cell) === 1),
        `${run.name}: the cells marked at the edge level ${JSON.stringify([...marked])}, expected each of ${cells} once`,
      );
    }
  }
}

async function checkControls(page, worked, large) {
  const steps = levelsOf(worked.moments);
  // Keys work wherever the focus is, and the buttons do what they say.
  let shown = await open(page, `${worked.url}#step=1`);
  check(
    shown.hash === "#step=1&detail=vertices" && shown.pressed === "vertices",
    `#step=1 alone is the vertex level: ${shown.hash}`,
  );
  const keys = [
    ["ArrowRight", 2],
    ["ArrowRight", 3],
    ["ArrowLeft", 2],
    ["End", steps.vertices.length],
    ["Home", 1],
  ];
  for (const [key, step] of keys) {
    shown = await press(page, key);
    check(
      shown.position === `step ${step} of ${steps.vertices.length}`,
      `after ${key}: ${shown.position}`,
    );
  }
  await page.click("#next");
  shown = await press(page, "ArrowRight");
  check(
    shown.position.startsWith("step 3 "),
    `Next, then Right with the focus on Next: ${shown.position}`,
  );
  await page.click("#last");
  shown = await page.evaluate(readPage);
  check(
    shown.position === `step ${steps.vertices.length} of ${steps.vertices.length}`,
    `Last: ${shown.position}`,
  );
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
  check(
    shown.focused === "ask" && shown.focusOutline !== "none",
    `Tab reaches the first button with a visible focus: ${shown.focused}, ${shown.focusOutline}`,
  );

  // The level switch keeps the moment: a step inside a second-pass search at vertex level is
  // inside its line step, and is a step of its own at edge detail.
  const moment = steps.vertices.findIndex(
    (m) => m >= 0 && worked.moments[m].pass === 2 && worked.moments[m].event.kind === "reach",
  );
  await open(page, `${worked.url}#step=${moment + 1}&detail=vertices`);
  await page.click("button[data-detail=edges]");
  shown = await page.evaluate(readPage);
  const edgeStep = steps.edges.indexOf(steps.vertices[moment]);
  check(
    shown.hash === `#step=${edgeStep + 1}&detail=edges` &&
      shown.current === worked.moments[steps.vertices[moment]].current,
    `to edge detail at the same moment: ${shown.hash}`,
  );
  await page.click("button[data-detail=lines]");
  shown = await page.evaluate(readPage);
  const lineStep = steps.lines.findIndex((m) => m >= steps.vertices[moment]);
  check(
    shown.hash === `#step=${lineStep + 1}&detail=lines`,
    `to the line level, the step that takes the moment: ${shown.hash}, expected step ${lineStep + 1}`,
  );
  await page.click("button[data-detail=vertices]");
  check(
    (await page.evaluate(readPage)).hash ===
      `#step=${steps.vertices.indexOf(steps.lines[lineStep]) + 1}&detail=vertices`,
    "back to vertex level at the line step's moment",
  );
  // The address, on reload.
  shown = await open(page, `${worked.url}#step=4&detail=edges`);
  checkStep(shown, worked, "edges", 3);

  // Zoom stops at its deepest, 400 times the fitted scale: twenty presses of + would pass it
  // eight times over.
  const withCurrent = levelsOf(worked.moments).vertices.findIndex(
    (m) => m >= 0 && worked.moments[m].current >= 0,
  );
  shown = await open(page, `${worked.url}#step=${withCurrent + 1}`);
  const fittedTextHeight = shown.currentTextHeight;
  for (let i = 0; i < 20; i += 1) shown = await press(page, "+");
  const zoomed = shown.currentTextHeight / fittedTextHeight;
  check(
    fittedTextHeight > 0 && Math.abs(zoomed - 400) < 4,
    `twenty presses of + zoom ${zoomed} times, not the deepest 400`,
  );

  // Zoomed in on a 100-vertex run, the current vertex stays in view as the steps go on, and its
  // text can be read.
  shown = await open(
    page,
    `${large.url}#step=${Math.floor(levelsOf(large.moments).vertices.length / 3)}`,
  );
  check(!shown.pageScrolls, "the 100-vertex page scrolls");
  for (let i = 0; i < 12 && shown.currentTextHeight < 12; i += 1) shown = await press(page, "+");
  check(
    shown.currentTextHeight >= 10,
    `zoomed in, the current vertex's text is ${shown.currentTextHeight} px`,
  );
  for (let i = 0; i < 30; i += 1) {
    shown = await press(page, "ArrowRight");
    check(
      shown.currentInView,
      `zoomed in, step ${shown.position}: the current vertex is out of view`,
    );
  }
  if (screenshots)
    await page.screenshot({ path: join(screenshots, `${browserName}-100-zoomed.png`) });
  await page.click("#fit");
  shown = await press(page, "-");
  check(shown.currentInView && !shown.pageScrolls, "fitted again");
  // The panels keep their height however long the stack grows.
  const end = await goTo(
    page,
    `#step=${levelsOf(large.moments).vertices.indexOf(large.moments.findIndex((m) => m.event.kind === "secondPass")) + 1}&detail=vertices`,
  );
  check(
    same(end.stack.slice(panelEntries - 1), [`${large.lists.length - panelEntries + 1} more`]) &&
      same(end.panelHeights, shown.panelHeights) &&
      !end.pageScrolls,
    `a full stack keeps the panels' heights: ${end.panelHeights}, ${shown.panelHeights}`,
  );

  // Dark mode: the page's own colours turn, the picture keeps its light ground.
  const light = await open(page, `${worked.url}#step=1`);
  const dark = await inDarkMode(page, (darkPage) => open(darkPage, `${worked.url}#step=1`));
  check(
    light.background !== dark.background,
    `the page in dark mode: ${light.background}, then ${dark.background}`,
  );
}

// ---- The page as a teacher gives it ----

// The legible sizes on screen, in pixels: a vertex's id, and its d/f, which is never below 80%
// of the id.
const legible = { id: 13, times: 11, timesToId: 0.8 };
function checkTextSizes(sizes, at) {
  const [id, times] = sizes;
  check(
    id >= legible.id && times >= legible.times && times >= legible.timesToId * id,
    `${at}: id drawn at ${id.toFixed(1)} px, d/f at ${times.toFixed(1)} px`,
  );
}
// The smallest id and d/f drawn, for docs/replay-page.md.
function reportSizes(what, sizes) {
  const least = (i) => Math.min(...sizes.map((pair) => pair[i])).toFixed(1);
  console.log(`${browserName}, ${what}: ids at least ${least(0)} px, d/f at least ${least(1)} px`);
}
const vertexStepsOf = (run) =>
  levelsOf(run.moments)
    .vertices.map((m, step) => [m, step])
    .filter(([m]) => m >= 0 && run.moments[m].current >= 0)
    .map(([, step]) => step);
const spread = (values, count) => [
  ...new Set(
    Array.from({ length: count }, (_, i) => values[Math.floor((i * values.length) / count)]),
  ),
];

// A run of a dozen vertices is shown whole, every id and d/f legible; a larger one follows the
// current vertex at that size, with the overview, until Fit or a pan, and again after Follow.
async function checkLegibility(page, small, larger) {
  for (const run of small) {
    const shown = await open(
      page,
      `${run.url}#step=${Math.floor(levelsOf(run.moments).vertices.length / 2)}`,
    );
    // Laid out box by box, a dozen vertices take a third more room than in dot's whole layout,
    // which scc-draw uses for them unless told otherwise, and the page follows them instead.
    check(
      layout === "composed" || (!shown.following && shown.allInView && !shown.overviewShown),
      `${run.name}: the default view is not the whole picture`,
    );
    shown.textSizes.forEach((sizes, v) =>
      checkTextSizes(sizes, `${run.name}, fitted, vertex ${v}`),
    );
    reportSizes(`${run.name}, whole picture`, shown.textSizes);
  }
  for (const run of larger) {
    await open(page, `${run.url}#step=1`);
    const sampled = [];
    for (const step of spread(vertexStepsOf(run), 8)) {
      const shown = await goTo(page, `#step=${step + 1}&detail=vertices`);
      const at = `${run.name}, default view, step ${step + 1}`;
      check(
        shown.following && shown.overviewShown && shown.currentInView,
        `${at}: following ${shown.following}, overview ${shown.overviewShown}, current in view ${shown.currentInView}`,
      );
      checkTextSizes(shown.textSizes[shown.current], at);
      sampled.push(shown.textSizes[shown.current]);
    }
    reportSizes(`${run.name}, the current vertex followed`, sampled);
    await page.click("#fit");
    let shown = await press(page, "ArrowRight");
    check(
      !shown.following && shown.allInView && !shown.overviewShown,
      `${run.name}: after Fit and a step, the picture is not shown whole`,
    );
    await page.click("#follow");
    shown = await press(page, "ArrowRight");
    check(
      shown.following && shown.currentInView,
      `${run.name}: Follow does not bring the current vertex back`,
    );
    checkTextSizes(shown.textSizes[shown.current], `${run.name}, after Follow`);
    const view = await page.$eval("#view", (v) => {
      const r = v.getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    });
    await page.mouse.move(view.x, view.y);
    await page.mouse.down();
    await page.mouse.move(view.x + 120, view.y + 60, { steps: 5 });
    await page.mouse.up();
    check(
      !(await page.evaluate(readPage)).following,
      `${run.name}: a pan does not stop the following`,
    );
  }
}

// Each sample of the key has the computed style of the mark it names, at a step where the
// picture shows that mark; the edge kinds are named only at the level that shows them.
async function checkKey(page, run) {
  const steps = levelsOf(run.moments).edges;
  const find = (holds) => steps.findIndex((m) => m >= 0 && holds(run.moments[m]));
  const isPlainIn = (m) => (v) => v !== m.current && !m.path.includes(v);
  const firstPassStep = find(
    (m) =>
      m.pass === 1 &&
      m.path.length >= 2 &&
      m.reached.some((r, v) => r === "finished" && isPlainIn(m)(v)) &&
      m.kinds.includes("back"),
  );
  const secondPassStep = find(
    (m) =>
      m.pass === 2 &&
      m.path.length >= 2 &&
      m.roots.some(isPlainIn(m)) &&
      m.kinds.includes("cross") &&
      m.kinds.includes("forward"),
  );
  check(firstPassStep > 0 && secondPassStep > 0, `${run.name}: no steps to hold the key against`);
  await open(page, run.url);
  const styleOf = (selector) =>
    page.$eval(selector, (element) => {
      const s = getComputedStyle(element);
      return {
        fill: s.fill,
        stroke: s.stroke,
        width: s.strokeWidth,
        dashes: s.strokeDasharray,
        visibility: s.visibility,
      };
    });
  const vertex = (v, shape = "ellipse:not(.outer)") => `#view g[data-test-vertex="${v}"] ${shape}`;
  await page.evaluate(() => {
    for (const g of document.querySelectorAll("#view g.node"))
      g.dataset.testVertex = g.querySelector("title")?.textContent ?? "";
  });
  const edgeSelector = ([from, to]) => `#view g.edge[data-test-edge="${from}->${to}"] path`;
  // Compares what a mark is about: a ring or an outline its stroke, a vertex's state its fill.
  const compare = async (
    mark,
    properties,
    pictureSelector,
    sampleSelector = `#key li[data-mark="${mark}"] .outline:not(.outer)`,
  ) => {
    const [picture, sample] = [await styleOf(pictureSelector), await styleOf(sampleSelector)];
    const differ = properties.filter((p) => picture[p] !== sample[p]);
    check(
      differ.length === 0,
      `${run.name}: the key's ${mark} sample differs from the picture in ${differ}: ${JSON.stringify(sample)} against ${JSON.stringify(picture)}`,
    );
  };
  const line = ["stroke", "width", "dashes"];
  for (const step of [firstPassStep, secondPassStep]) {
    await goTo(page, `#step=${step + 1}&detail=edges`);
    await page.evaluate(() => {
      for (const g of document.querySelectorAll("#view g.edge"))
        g.dataset.testEdge = g.querySelector("title")?.textContent ?? "";
    });
    const moment = run.moments[steps[step]];
    const isPlain = isPlainIn(moment);
    await compare("current", ["stroke", "width"], vertex(moment.current));
    // The ring's width is set in the picture's units, to be the same on screen at any zoom.
    await compare(
      "current",
      ["stroke", "visibility"],
      "#view .locator",
      `#key li[data-mark="current"] .locator`,
    );
    await compare(
      "open",
      ["fill", "stroke", "width"],
      vertex(moment.path.find((v) => v !== moment.current)),
    );
    for (const [e, kind] of moment.kinds.entries()) {
      if (e === moment.currentEdge || !kind) continue;
      const mark = moment.onPath[e] ? "on-path" : kind;
      await compare(
        mark,
        line,
        edgeSelector(run.search.edges[e]),
        `#key li[data-mark="${mark}"] path`,
      );
    }
    if (moment.pass === 1)
      await compare(
        "finished",
        ["fill"],
        vertex(moment.reached.findIndex((r, v) => r === "finished" && isPlain(v))),
      );
    if (moment.pass === 2) {
      await compare(
        "joining",
        ["fill"],
        vertex(moment.joined.findIndex((c, v) => c === moment.lit && v !== moment.current)),
      );
      const root = moment.roots.find(isPlain);
      await compare(
        "root",
        ["fill", "visibility"],
        vertex(root, "ellipse.outer"),
        `#key li[data-mark="root"] .outline.outer`,
      );
    }
  }
  for (const [level, isShown] of [
    ["vertices", false],
    ["edges", true],
  ]) {
    await goTo(page, `#step=2&detail=${level}`);
    const displayed = await page.$$eval(
      "#key li[data-mark=back], #key li[data-mark=forward], #key li[data-mark=cross]",
      (items) => items.map((li) => getComputedStyle(li).display !== "none"),
    );
    check(
      displayed.every((d) => d === isShown),
      `${run.name}: at ${level} level the key's edge kinds are ${displayed}`,
    );
  }
}

// The scrubber moves the page and the address as it is dragged, its marks showing the second
// pass and the searches begun so far; Play's speed is kept in the address.
async function checkScrubberAndSpeed(page, run) {
  const steps = levelsOf(run.moments).vertices;
  let shown = await open(page, `${run.url}#step=1`);
  const marksShown = () =>
    page.$$eval(
      "#marks span",
      (spans) => spans.filter((s) => getComputedStyle(s).display !== "none").length,
    );
  check(
    (await marksShown()) === 1,
    `${run.name}: at step 1 the scrubber marks ${await marksShown()}, expected the pass alone`,
  );
  const bar = await page.$eval("#scrubber", (s) => {
    const r = s.getBoundingClientRect();
    return { left: r.left, width: r.width, y: r.top + r.height / 2 };
  });
  await page.mouse.move(bar.left + 4, bar.y);
  await page.mouse.down();
  await page.mouse.move(bar.left + bar.width / 2, bar.y, { steps: 8 });
  shown = await page.evaluate(readPage);
  const step = Number(/step (\d+)/.exec(shown.position)[1]);
  check(
    Math.abs(step - steps.length / 2) <= 2 && shown.hash === `#step=${step}&detail=vertices`,
    `${run.name}: dragged to the middle, ${shown.position} at ${shown.hash}`,
  );
  await page.mouse.move(bar.left + bar.width - 2, bar.y, { steps: 8 });
  await page.mouse.up();
  shown = await page.evaluate(readPage);
  check(
    shown.position === `step ${steps.length} of ${steps.length}`,
    `${run.name}: dragged to the end, ${shown.position}`,
  );
  const searches = run.moments.filter((m) => m.event.kind === "popUnreached").length;
  check(
    (await marksShown()) === 1 + searches,
    `${run.name}: at the end the scrubber marks ${await marksShown()}, expected the pass and ${searches} searches`,
  );

  await page.focus("#speed");
  await page.keyboard.press("ArrowRight");
  shown = await page.evaluate(readPage);
  check(
    shown.hash.endsWith("&speed=2"),
    `${run.name}: a faster speed is not in the address: ${shown.hash}`,
  );
  await open(page, `${run.url}#step=1&speed=8`);
  const speedShown = await page.$eval("#speed-shown", (o) => o.textContent);
  await page.click("#play");
  await new Promise((resolve) => setTimeout(resolve, 1000));
  await page.click("#play");
  shown = await page.evaluate(readPage);
  const played = Number(/step (\d+)/.exec(shown.position)[1]) - 1;
  check(
    speedShown === "8 steps/s" && played >= 5 && shown.hash.endsWith("&speed=8"),
    `${run.name}: at ${speedShown}, a second of Play went ${played} steps (${shown.hash})`,
  );
}

// The scrubber's marks at each second-pass search's start, at every level: shown from the step
// that starts it (its pop; at the lines level its end, which takes the pop with it), not before.
async function checkSearchMarks(page, run) {
  for (const level of ["lines", "vertices", "edges"]) {
    const steps = levelsOf(run.moments)[level];
    const starts = steps
      .map((m, step) => [m >= 0 ? run.moments[m].event : null, step])
      .filter(
        ([e]) =>
          e && (e.kind === "popUnreached" || (level === "lines" && e.pass === 2 && e.endsSearch)),
      )
      .map(([, step]) => step);
    await open(page, `${run.url}#step=1&detail=${level}`);
    for (const [i, step] of starts.entries()) {
      for (const [at, shownMarks] of [
        [step - 1, i],
        [step, i + 1],
      ]) {
        await goTo(page, `#step=${at + 1}&detail=${level}`);
        const marks = await page.$$eval(
          "#marks .search-mark",
          (spans) => spans.filter((s) => getComputedStyle(s).display !== "none").length,
        );
        check(
          marks === shownMarks,
          `${run.name}, ${level} step ${at + 1}: ${marks} searches marked, expected ${shownMarks}`,
        );
      }
    }
  }
}

// Each of Play's speeds goes through the address and back: opened with it, shown, and kept.
async function checkSpeeds(page, run) {
  for (const speed of [0.5, 1, 2, 4, 8]) {
    const shown = await open(page, `${run.url}#step=2&speed=${speed}`);
    const said = await page.$eval("#speed-shown", (o) => o.textContent);
    const kept =
      speed === 1 ? !shown.hash.includes("speed=") : shown.hash.endsWith(`&speed=${speed}`);
    check(
      said === `${speed} step${speed === 1 ? "" : "s"}/s` && kept,
      `${run.name}: &speed=${speed} shows "${said}" and keeps ${shown.hash}`,
    );
  }
}

// The question a step asks, by this test's own rules: which vertex a search reaches next, starts
// from, finishes or is pushed; an edge's kind; a component's vertices. None where the page marks
// the answer already: the ringed vertex finishing, or alone making the component. A second-pass
// search is asked for at its pop, and at the lines level at its end, which takes the pop with it.
function questionFor(run, level, step) {
  const steps = levelsOf(run.moments)[level];
  const { event } = run.moments[steps[step]];
  const ringed = steps[step - 1] >= 0 ? run.moments[steps[step - 1]].current : -1;
  const { componentOf } = componentsOf(run);
  const v = event.vertex;
  if (event.kind === "popUnreached" || (level === "lines" && event.pass === 2 && event.endsSearch))
    return { kind: "start2", answer: v };
  if (event.kind === "reach") {
    if (event.edge >= 0) return { kind: "reach", answer: v };
    return event.pass === 1 ? { kind: "start1", answer: v } : null;
  }
  if (event.kind === "passOver") return { kind: "edgeKind", answer: event.edgeKind };
  if (event.kind !== "finish") return null;
  if (event.pass === 2 && event.endsSearch) {
    const members = [...componentOf.keys()].filter((u) => componentOf[u] === componentOf[v]);
    return same(members, [ringed]) ? null : { kind: "members", answer: members };
  }
  return v === ringed ? null : { kind: "finish", answer: v };
}
// The kind of question the page asks, by its words, and what its verdict on a wrong answer quotes.
const questionWords = [
  ["Which vertex does the second pass start its next search from?", "start2", "the stack"],
  ["Which vertex does the search reach next?", "reach", "'s list is"],
  ["Which vertex does the first pass start its next search from?", "start1", "N-1"],
  ["what kind of edge is", "edgeKind", "edge: "],
  ["which vertices make its component?", "members", "the search from"],
  ["Which vertex is pushed next?", "finish", "every cell of its list"],
  ["Which vertex finishes next?", "finish", "every cell of its list"],
];
const askedKind = (words) => questionWords.find(([text]) => words.includes(text))?.[1] ?? null;

async function clickVertex(page, v) {
  const at = await page.evaluate((vertex) => {
    const g = [...document.querySelectorAll("#view g.node")].find(
      (node) => node.querySelector("title")?.textContent === String(vertex),
    );
    const r = g.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  }, v);
  await page.mouse.click(at.x, at.y);
  // Off the picture again: a vertex under the pointer is lit in place of its ring's colour, and
  // the browser lights it whenever it next looks under the pointer, not at once.
  await page.mouse.move(0, 0);
}

// Asking first, at every step of a level: the page asks the question of the table above, or
// none, showing nothing of the step asked about until the answer. A scripted student clicks the
// ringed vertex at every question answered by a vertex or by picking, and is never right; it
// answers the first edge-kind question and the first component right and the next ones wrong.
// Each verdict quotes what decides the answer, and the score counts the answers.
async function checkAsking(page, run, level) {
  const steps = levelsOf(run.moments)[level];
  let shown = await open(page, `${run.url}#step=1&detail=${level}&ask=1`);
  check(shown.score === "0 of 0 right", `${run.name}: the score at the start is "${shown.score}"`);
  const visibleParts = [
    "position",
    "current",
    "labels",
    "stack",
    "path",
    "fills",
    "written",
    "rows",
  ];
  const moreShown = (now, then) =>
    visibleParts.filter((part) => JSON.stringify(now[part]) !== JSON.stringify(then[part]));
  const score = { right: 0, asked: 0 };
  const answeredRight = new Set();
  for (let step = 1; step < steps.length; step += 1) {
    const at = `${run.name}, asking at ${level} step ${step + 1}`;
    const before = shown;
    const ringed = before.current;
    shown = await press(page, "ArrowRight");
    const expected = questionFor(run, level, step);
    const asked = shown.explanation.startsWith("✓") ? null : askedKind(shown.explanation);
    check(
      asked === (expected?.kind ?? null),
      `${at}: asked ${asked} ("${shown.explanation}"), expected ${expected?.kind ?? "nothing"}`,
    );
    if (!asked || !expected) continue;
    const more = moreShown(shown, before);
    check(
      more.length === 0,
      `${at}: the page shows more than the step before: ${more.map((part) => `${part} ${JSON.stringify(before[part])} -> ${JSON.stringify(shown[part])}`).join("; ")}`,
    );
    let isRight = false;
    if (expected.kind === "edgeKind") {
      isRight = !answeredRight.has("edgeKind");
      const kinds = ["tree", "back", "forward", "cross"];
      const given = isRight ? expected.answer : kinds.find((kind) => kind !== expected.answer);
      await page.click(`#choices button[data-kind="${given}"]`);
    } else if (expected.kind === "members") {
      isRight = !answeredRight.has("members");
      for (const v of isRight ? expected.answer : ringed >= 0 ? [ringed] : [])
        await clickVertex(page, v);
      await page.click("#done");
    } else if (ringed >= 0) {
      await clickVertex(page, ringed);
    } else {
      await press(page, "ArrowRight");
      score.asked -= 1;
    }
    if (isRight) answeredRight.add(expected.kind);
    score.asked += 1;
    score.right += isRight ? 1 : 0;
    shown = await page.evaluate(readPage);
    check(
      shown.position === `step ${step + 1} of ${steps.length}`,
      `${at}: after the answer, ${shown.position}`,
    );
    const quote = questionWords.find(([, kind]) => kind === expected.kind)[2];
    check(
      isRight
        ? shown.explanation.startsWith("✓ Right")
        : !shown.explanation.startsWith("✓") && shown.explanation.includes(quote),
      `${at}: the verdict "${shown.explanation}" after a ${isRight ? "right" : "wrong"} answer`,
    );
  }
  check(
    shown.score === `${score.right} of ${score.asked} right` &&
      (level !== "edges" || answeredRight.size === 2),
    `${run.name}, asking at the ${level} level: the score is "${shown.score}", expected ${score.right} of ${score.asked}`,
  );
  check(shown.hash.includes("&ask=1"), `${run.name}: asking is not in the address: ${shown.hash}`);
}

// The step's picture saved, as the Save button gives it.
async function savedPicture(page) {
  await page.evaluate(() => {
    window.savedPictures = [];
    const make = URL.createObjectURL;
    URL.createObjectURL = (blob) => {
      window.savedPictures.push(blob);
      return make.call(URL, blob);
    };
  });
  await page.click("#save");
  return page.evaluate(() => window.savedPictures.at(-1)?.text() ?? "");
}

// What a saved picture draws, read in a page of its own that has no style sheet: the file alone.
function readSavedPicture() {
  const title = (g) => g.querySelector("title")?.textContent;
  const inPicture = (element) => !element.closest("#caption, #key");
  const vertices = [...document.querySelectorAll("g.node")].filter(
    (g) => inPicture(g) && /^\d+$/.test(title(g) ?? ""),
  );
  const strokeOf = (g) => g.querySelector("ellipse").getAttribute("stroke");
  const texts = (selector) =>
    [...document.querySelectorAll(`${selector} text`)].map((t) => t.textContent);
  return {
    isSvg: document.documentElement.localName === "svg" && !document.querySelector("parsererror"),
    heading:
      document.documentElement.firstElementChild?.localName === "title"
        ? document.documentElement.firstElementChild.textContent
        : "",
    current: vertices.filter((g) => strokeOf(g) === "rgb(214, 0, 111)").map(title),
    labels: Object.fromEntries(
      vertices.map((g) => [title(g), g.querySelectorAll("text")[1]?.textContent ?? ""]),
    ),
    litBoxes: [...document.querySelectorAll("g.cluster polygon")].filter(inPicture).length,
    // The components named, by the boxes' labels, or by the key where the picture boxes none.
    boxLabels: [...document.querySelectorAll("text")]
      .filter((t) => !t.closest("#caption") && /^component \d+(:|$)/.test(t.textContent))
      .map((t) => t.textContent),
    // What a viewer that ignores CSS would still be told to hide or style otherwise.
    styled: [...document.querySelectorAll("style, [style], [visibility], [display]")].length,
    dashes: Object.fromEntries(
      [...document.querySelectorAll("g.edge")]
        .filter(inPicture)
        .map((g) => [title(g), g.querySelector("path").getAttribute("stroke-dasharray")]),
    ),
    caption: texts("#caption").join(" "),
    key: texts("#key"),
  };
}

// The share of a saved step's pixels that rsvg, which ignores CSS, draws otherwise than the
// browser does: each draws the file at its own size, and the browser compares the two. Letters'
// edges differ between the two renderers' fonts; a mark drawn or left out differs by far more.
const unlikePixels = { channel: 96, share: 0.03 };
async function shareDrawnOtherwise(page, file) {
  const png = join(work, "saved-by-rsvg.png");
  const drawn = spawnSync("rsvg-convert", ["-f", "png", "-o", png, file], { encoding: "utf8" });
  if (drawn.status !== 0) return { error: drawn.stderr || drawn.error?.message };
  const asData = (path, type) => `data:${type};base64,${readFileSync(path).toString("base64")}`;
  return page.evaluate(
    async (svg, bitmap, channel) => {
      const load = (src) =>
        new Promise((resolve, reject) => {
          const image = new Image();
          image.onload = () => resolve(image);
          image.onerror = reject;
          image.src = src;
        });
      const [byRsvg, byBrowser] = [await load(bitmap), await load(svg)];
      const pixelsOf = (image) => {
        const canvas = document.createElementNS("http://www.w3.org/1999/xhtml", "canvas");
        [canvas.width, canvas.height] = [byRsvg.naturalWidth, byRsvg.naturalHeight];
        const context = canvas.getContext("2d");
        context.fillStyle = "#ffffff";
        context.fillRect(0, 0, canvas.width, canvas.height);
        context.drawImage(image, 0, 0, canvas.width, canvas.height);
        return context.getImageData(0, 0, canvas.width, canvas.height).data;
      };
      const [a, b] = [pixelsOf(byRsvg), pixelsOf(byBrowser)];
      let unlike = 0;
      for (let i = 0; i < a.length; i += 4)
        if (Math.max(...[0, 1, 2].map((k) => Math.abs(a[i + k] - b[i + k]))) > channel) unlike += 1;
      return { share: unlike / (a.length / 4) };
    },
    asData(file, "image/svg+xml"),
    asData(png, "image/png"),
    unlikePixels.channel,
  );
}

// The marks of the key a step shows, by the key's own words.
const keyWords = {
  current: "the vertex this step is about",
  tree: "tree edge",
  back: "back edge",
  forward: "forward edge",
  cross: "cross edge",
  component: "a component, coloured once its search is over, boxed at the report",
};

// The step's picture saved: one SVG that opens alone, with no script, nothing outside it, no
// style and nothing hidden, so that a viewer that ignores CSS draws what the browser draws; the
// step's words as its title and as a caption under it; the step's marks drawn in, every edge kind
// in its own dashes, and the key's samples of the marks it uses.
async function checkSavedPicture(page, run, level, step) {
  const steps = levelsOf(run.moments)[level];
  const at = `${run.name}'s saved ${level} step ${step + 1}`;
  const shown = await open(page, `${run.url}#step=${step + 1}&detail=${level}`);
  const svg = await savedPicture(page);
  const outside = svg
    .replaceAll("http://www.w3.org/2000/svg", "")
    .replaceAll("http://www.w3.org/1999/xlink", "");
  check(
    svg.startsWith("<?xml") && !/<script|href|url\(|https?:|@import/i.test(outside),
    `${at} reaches outside itself or runs a script`,
  );
  const file = join(work, `saved-${run.name}-${level}-${step + 1}.svg`);
  writeFileSync(file, svg);
  const alone = await browser.newPage();
  try {
    await alone.goto(`file://${file}`);
    const drawn = await alone.evaluate(readSavedPicture);
    const moment = run.moments[steps[step]];
    const { componentOf } = componentsOf(run);
    check(
      drawn.isSvg && drawn.heading.includes(shown.explanation),
      `${at}: its title "${drawn.heading}"`,
    );
    check(
      drawn.caption.replace(/\s+/g, " ").includes(shown.explanation.replace(/\s+/g, " ")),
      `${at}: its caption "${drawn.caption}"`,
    );
    check(drawn.styled === 0, `${at}: ${drawn.styled} elements are styled or hidden`);
    check(
      same(drawn.current, moment.current >= 0 ? [String(moment.current)] : []) &&
        drawn.litBoxes === (shown.pictures > 1 && moment.pass < 3 ? 0 : moment.lit) &&
        same(sorted(drawn.boxLabels.map((label) => Number(label.split(/[ :]/)[1]))), [
          ...Array(moment.lit).keys(),
        ]),
      `${at}: marks ${drawn.current} current, ${drawn.litBoxes} boxes and ${drawn.boxLabels}`,
    );
    check(
      moment.labels.every((label, v) => drawn.labels[v] === label),
      `${at}: d/f ${JSON.stringify(drawn.labels)}`,
    );
    const dashes = { back: "8, 4", forward: "1, 5", cross: "9, 3, 2, 3" };
    const kinds = level === "edges" ? moment.kinds : [];
    run.search.edges.forEach(([from, to], e) => {
      const want = dashes[kinds[e]] ?? "none";
      check(
        drawn.dashes[`${from}->${to}`] === want,
        `${at}: edge ${from}->${to} dashed "${drawn.dashes[`${from}->${to}`]}", expected "${want}"`,
      );
    });
    const marks = [
      moment.current >= 0 ? "current" : "",
      moment.lit ? "component" : "",
      ...new Set(kinds.filter((kind) => kind && kind !== "tree")),
      moment.kinds.some((kind, e) => kind === "tree" && !moment.onPath[e]) ? "tree" : "",
    ].filter(Boolean);
    for (const mark of marks)
      check(drawn.key.includes(keyWords[mark]), `${at}: its key has no ${mark}: ${drawn.key}`);
    const otherwise = await shareDrawnOtherwise(alone, file);
    check(
      otherwise.share < unlikePixels.share,
      `${at}: rsvg draws ${otherwise.error ?? `${(100 * otherwise.share).toFixed(1)}% of its pixels`} otherwise than the browser`,
    );
  } finally {
    await alone.close();
  }
}

// The saved pictures of a run: one with every kind of edge, one with the dashed back edge of the
// worked run, and the last step.
async function checkSavedPictures(page, twelve, worked) {
  const edgeSteps = levelsOf(twelve.moments).edges;
  const everyKind = edgeSteps.findIndex(
    (m) =>
      m >= 0 &&
      ["back", "forward", "cross"].every((kind) => twelve.moments[m].kinds.includes(kind)),
  );
  check(everyKind > 0, `${twelve.name}: no step shows every kind of edge`);
  await checkSavedPicture(page, twelve, "edges", everyKind);
  await checkSavedPicture(page, twelve, "vertices", levelsOf(twelve.moments).vertices.length - 1);
  await checkSavedPicture(page, worked, "edges", 5);
}

// Large text is for a room: every text a reader reads grows half as large again, the picture
// with it (its ids at step 1 at least 1.3 times their size), while the controls keep their size
// and the header at most a quarter of the window; the lit lines stay in view; the address keeps it.
const largeText = { factor: 1.5, leastPictureFactor: 1.3, headerShare: 0.25 };
async function checkLargeText(page, runs) {
  const read = ["#explanation", "#code li", "#lines li", "#stack li", "#key summary", ".lists li"];
  const controls = ["#position", "button"];
  const sizes = () =>
    page.evaluate(
      (selectors) =>
        selectors.map((selector) =>
          parseFloat(getComputedStyle(document.querySelector(selector)).fontSize),
        ),
      [...read, ...controls],
    );
  const header = () => page.$eval("header", (h) => h.getBoundingClientRect().height);
  for (const run of runs) {
    const normalIds = (await open(page, `${run.url}#step=1`)).textSizes.map(([id]) => id);
    // The step of the second pass's start, where every panel holds something.
    const full = levelsOf(run.moments).vertices.findIndex(
      (m) => m >= 0 && run.moments[m].event.kind === "secondPass",
    );
    await goTo(page, `#step=${full + 1}&detail=vertices`);
    const normal = await sizes();
    await page.click("#large-text");
    const large = await sizes();
    let shown = await page.evaluate(readPage);
    check(
      large.every(
        (size, i) => Math.abs(size - (i < read.length ? largeText.factor : 1) * normal[i]) < 0.1,
      ) &&
        shown.hash.endsWith("&text=large") &&
        !shown.pageScrolls,
      `${run.name}: large text ${large} against ${normal} (${shown.hash})`,
    );
    if (screenshots)
      await page.screenshot({
        path: join(screenshots, `${browserName}-${run.name}-large-text.png`),
      });
    shown = await open(page, `${run.url}#step=1&text=large`);
    const ids = shown.textSizes.map(([id]) => id);
    await goTo(page, `#step=${full + 1}&detail=vertices&text=large`);
    check(same(await sizes(), large), `${run.name}: &text=large on opening`);
    check(
      ids.every((id, v) => id >= largeText.leastPictureFactor * normalIds[v]),
      `${run.name}: with large text, ids at step 1 of ${Math.min(...ids)} px against ${Math.min(...normalIds)}`,
    );
    const height = await header();
    check(
      height <= largeText.headerShare * 800,
      `${run.name}: with large text the header takes ${height} px of 800`,
    );
    const steps = levelsOf(run.moments).vertices;
    for (const step of spread([...steps.keys()], 8)) {
      shown = await goTo(page, `#step=${step + 1}&detail=vertices&text=large`);
      check(
        shown.lineInView && shown.codeInView && shown.currentInView,
        `${run.name}, large text, step ${step + 1}: the lit lines or the current vertex out of view`,
      );
    }
  }
}

// The page's tests read each step as it stands once drawn, so they ask for less motion: the
// report's move to the grouped picture is then made at once. Firefox takes it from a preference
// that only a browser of its own can start with; Chromium emulates it for a page.
const lessMotion = { "ui.prefersReducedMotion": 1 };
const moreMotion = { "ui.prefersReducedMotion": 0 };
async function withMotion(page, read) {
  if (browserName === "chromium") {
    await page.emulateMediaFeatures([{ name: "prefers-reduced-motion", value: "no-preference" }]);
    try {
      return await read(page);
    } finally {
      await page.emulateMediaFeatures([{ name: "prefers-reduced-motion", value: "reduce" }]);
    }
  }
  return inFirefoxWith(moreMotion, read);
}

// Reads a page in a Firefox of its own, started with `preferences`, which one running already
// cannot take.
async function inFirefoxWith(preferences, read) {
  const own = await launch(preferences);
  try {
    const page = await own.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    return await read(page);
  } finally {
    await own.close();
  }
}

// How the vertices of the picture shown stand: moving still, and inside their boxes.
const readMove = () => {
  const svg = [...document.querySelectorAll("#view > svg")].find(
    (picture) => getComputedStyle(picture).display !== "none",
  );
  const vertices = [...svg.querySelectorAll("g.vertex")];
  return {
    moving: vertices.filter((g) => getComputedStyle(g).transform !== "none").length,
    seconds: Math.max(...vertices.map((g) => parseFloat(getComputedStyle(g).transitionDuration))),
  };
};

// At the report, the last step, every vertex moves from where it stood in the passes' picture
// into its box of the grouped one, in under a second; at once where less motion is asked for.
async function checkReportMove(page, run) {
  const steps = levelsOf(run.moments).vertices;
  const before = `${run.url}#step=${steps.length - 1}&detail=vertices`;
  const moved = async (into) => {
    await open(into, before);
    await press(into, "ArrowRight");
    const start = await into.evaluate(readMove);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    return { start, end: await into.evaluate(readMove), shown: await into.evaluate(readPage) };
  };
  // A page laid out box by box replays the passes on the grouped picture, which stays.
  const hasPassesPicture = (await open(page, before)).pictures > 1;
  const moving = await withMotion(page, moved);
  check(
    hasPassesPicture
      ? moving.start.moving > 0 && moving.start.seconds > 0 && moving.start.seconds < 1
      : moving.start.moving === 0,
    `${run.name}: at the report ${moving.start.moving} vertices move, in ${moving.start.seconds} s`,
  );
  const still = await moved(page);
  check(
    still.start.moving === 0,
    `${run.name}: with less motion, ${still.start.moving} vertices move`,
  );
  const { componentOf } = componentsOf(run);
  for (const [what, { end, shown }] of [
    ["moved", moving],
    ["at once", still],
  ]) {
    check(
      end.moving === 0 &&
        shown.boxes.length === run.moments.at(-1).lit &&
        shown.boxes.every(
          (box) =>
            box.members.length > 0 &&
            box.members.every((v) => componentOf[v] === componentOf[box.members[0]]),
        ),
      `${run.name}: ${what}, the report's vertices stand ${JSON.stringify(shown.boxes.map((b) => b.members))}`,
    );
  }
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
  return inFirefoxWith(
    { ...lessMotion, "layout.css.prefers-color-scheme.content-override": 0 },
    read,
  );
}

// Two times from a key press, measured in the page: to the end of the page's own work for it (its
// script, then the style and layout that it leaves, forced here), and to the second frame drawn
// after it, which holds the browser's painting and the wait for frames too.
async function stepTimes(page, key, count) {
  await page.evaluate(() => {
    window.stepTimes = { work: [], frames: [] };
    let pressed = 0;
    window.addEventListener(
      "keydown",
      (event) => {
        pressed = event.timeStamp;
        requestAnimationFrame(() =>
          requestAnimationFrame(() => window.stepTimes.frames.push(performance.now() - pressed)),
        );
      },
      { capture: true },
    );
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
    writeFileSync(
      join(folder, `random_${n}.json`),
      JSON.stringify({ seconds: run.seconds, input: randomInput(n, n, 1.5 * n) }),
    );
    console.log(`random run of ${n} vertices: scc-draw --steps took ${run.seconds.toFixed(2)} s`);
  }
}

// The page's first contentful paint, waited for: the entry is recorded a little after the page
// has shown its first step.
function firstDrawOf(page) {
  return page.evaluate(
    () =>
      new Promise((resolve) => {
        new PerformanceObserver((entries) => {
          const paint = entries.getEntriesByName("first-contentful-paint")[0];
          if (paint) resolve(paint.startTime);
        }).observe({ type: "paint", buffered: true });
        setTimeout(() => resolve(-1), 5000);
      }),
  );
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
  await open(
    page,
    `${run.url}#step=${Math.floor(levelsOf(run.moments)[level].length / 2)}&detail=${level}`,
  );
  const { work, frames } = await stepTimes(page, "ArrowRight", 20);
  return { work: median(work), frames: median(frames), worstFrames: Math.max(...frames) };
}

async function measure(page, folder) {
  const levels = ["lines", "vertices", "edges"];
  const runs = new Map();
  const steps = new Map();
  for (const n of timedSizes) {
    const made = JSON.parse(readFileSync(join(folder, `random_${n}.json`), "utf8"));
    const transcript = spawnSync(scc, {
      input: made.input,
      encoding: "utf8",
      maxBuffer: 1 << 28,
    }).stdout;
    const path = join(folder, `random_${n}.html`);
    const run = { ...modelOf(`random_${n}`, transcript), url: `file://${path}`, path };
    runs.set(n, run);
    const started = Date.now();
    await open(page, `${run.url}#step=1&detail=edges`);
    const firstDraw = await firstDrawOf(page);
    const opened = Date.now() - started;
    const atSize = {};
    for (const level of levels) atSize[level] = await stepsAt(page, run, level);
    steps.set(n, atSize);
    const shown = levels.map(
      (level) =>
        `${level} ${atSize[level].work.toFixed(1)} / ${atSize[level].frames.toFixed(1)} ms (worst ${atSize[level].worstFrames.toFixed(1)})`,
    );
    console.log(
      `${browserName}, ${n} vertices: page ${(statSync(path).size / 1024).toFixed(0)} KiB, scc-draw --steps ${made.seconds.toFixed(2)} s, first draw ${firstDraw.toFixed(0)} ms (${opened} ms to open), a step's work / to its second frame: ${shown.join(", ")}`,
    );
  }
  const largest = timedSizes[timedSizes.length - 1];
  for (const level of levels) {
    let { work, frames } = steps.get(largest)[level];
    for (let round = 2; round <= rounds && (work >= workBar || frames >= framesBar); round += 1) {
      const again = await stepsAt(page, runs.get(largest), level);
      console.log(
        `${browserName}, ${level} level, round ${round}: a step's work ${again.work.toFixed(1)} ms, to its second frame ${again.frames.toFixed(1)} ms`,
      );
      work = Math.min(work, again.work);
      frames = Math.min(frames, again.frames);
    }
    check(
      work < workBar,
      `${browserName}: a step's work at ${level} level takes ${work.toFixed(1)} ms at ${largest} vertices, in the best of ${rounds} rounds`,
    );
    check(
      frames < framesBar,
      `${browserName}: a step at ${level} level takes ${frames.toFixed(1)} ms to its second frame at ${largest} vertices, in the best of ${rounds} rounds`,
    );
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

// The pointer on an edge lights it, and its two ends, in the focus colour, and no other edge; on a
// vertex, it lights the vertex and its edges; off the picture, nothing. The browser's computed
// stroke says so, in the page and in the picture on its own, which does it by its style alone.
async function checkHover(page, run) {
  const focus = "rgb(11, 87, 208)";
  const [from, to] = [0, 1];
  // Where on screen the pointer finds the middle of an edge's line, or of a vertex's outline.
  const pointOn = (selector) =>
    page.evaluate((sel) => {
      const shape = document.querySelector(sel);
      const box = shape.getBBox();
      const p =
        shape.tagName === "path"
          ? shape.getPointAtLength(shape.getTotalLength() / 2)
          : { x: box.x + box.width / 2, y: box.y + box.height / 2 };
      const m = shape.getScreenCTM();
      return { x: m.a * p.x + m.c * p.y + m.e, y: m.b * p.x + m.d * p.y + m.f };
    }, selector);
  const moveTo = async (selector) => {
    const { x, y } = await pointOn(selector);
    await page.mouse.move(x, y);
  };
  const strokes = (selector) =>
    page.evaluate(
      (sel) => [...document.querySelectorAll(sel)].map((shape) => getComputedStyle(shape).stroke),
      selector,
    );
  const edgesOf = (v, which) =>
    page.evaluate(
      (vertex, lit, f) =>
        [...document.querySelectorAll("#view g.edge")]
          .filter(
            (g) =>
              getComputedStyle(g).display !== "none" && g.closest("svg").style.display !== "none",
          )
          .filter(
            (g) =>
              g.querySelector("title").textContent.split("->").includes(String(vertex)) === lit,
          )
          .map((g) => getComputedStyle(g.querySelector("path")).stroke === f),
      v,
      which,
      focus,
    );

  await open(page, run.url);
  await page.evaluate(() => {
    for (const g of document.querySelectorAll("#view g.node, #view g.edge"))
      g.dataset.testTitle = g.querySelector("title")?.textContent ?? "";
  });
  const shown = "#view > svg:not([style*='none'])";
  const edge = `${shown} g.edge[data-test-title="${from}->${to}"] > path`;
  const ends = [from, to].map(
    (v) => `${shown} g.node[data-test-title="${v}"] > .outline:not(.outer)`,
  );
  const before = [...(await strokes(edge)), ...(await strokes(ends.join(", ")))];
  await moveTo(edge);
  const hovered = [...(await strokes(edge)), ...(await strokes(ends.join(", ")))];
  const otherEdges = await page.evaluate(
    (sel, f) =>
      [...document.querySelectorAll(sel)].filter((p) => getComputedStyle(p).stroke === f).length,
    `${shown} g.edge:not([data-test-title="${from}->${to}"]) > path`,
    focus,
  );
  check(
    hovered.every((stroke) => stroke === focus) && otherEdges === 0,
    `${run.name}: under the pointer the edge ${from} → ${to} and its ends are ${hovered}, and ${otherEdges} other edges lit`,
  );
  await moveTo(ends[1]);
  const [itsEdges, theRest] = [await edgesOf(to, true), await edgesOf(to, false)];
  check(
    itsEdges.length > 0 && itsEdges.every(Boolean) && !theRest.some(Boolean),
    `${run.name}: vertex ${to} under the pointer lights ${itsEdges} of its edges and ${theRest} of the rest`,
  );
  await page.mouse.move(1, 1);
  const after = [...(await strokes(edge)), ...(await strokes(ends.join(", ")))];
  check(
    JSON.stringify(after) === JSON.stringify(before),
    `${run.name}: with the pointer gone the edge and its ends are ${after}, not ${before} again`,
  );

  // The picture on its own.
  const picture = join(work, `${run.name}.svg`);
  const drawn = spawnSync(draw, ["-T", "svg", "-o", picture, join(work, `${run.name}.txt`)], {
    encoding: "utf8",
  });
  check(drawn.status === 0, `${run.name}: scc-draw -T svg failed: ${drawn.stderr}`);
  await page.goto(`file://${picture}`);
  await page.evaluate((title) => {
    for (const g of document.querySelectorAll("g.edge"))
      if (g.querySelector("title")?.textContent === title) g.querySelector("path").id = "test-edge";
  }, `${from}->${to}`);
  const plain = await strokes("#test-edge");
  await moveTo("#test-edge");
  const underPointer = await strokes("#test-edge");
  check(
    plain.length === 1 && plain[0] !== focus && underPointer[0] === focus,
    `${run.name}: the picture's edge ${from} → ${to} is ${plain}, and ${underPointer} under the pointer`,
  );
}

// The runs replayed: each its name, its input (null: its case's own), the options it is drawn
// with, and whether every step of every level is checked or a spread of them.
const replayedRuns = [
  { name: "worked_run", input: null, every: true },
  // A dozen vertices with every kind of edge: back, forward and cross as well as tree.
  { name: "twelve_vertices", input: `12\n${twelveVertexPairs}-1 -1\n`, every: true },
  { name: "random_20", input: randomInput(20, 20, 30), every: true },
  { name: "three_components", input: null, every: true },
  { name: "edge_kinds", input: null, every: true },
  // Vertices of the user's own shape show each step as circles do.
  {
    name: "edge_kinds_boxed",
    input: readFileSync(join(cases, "edge_kinds.in"), "utf8"),
    options: ["-Nshape=box"],
    every: true,
  },
  ...[3, 17, 2026, 99991].map((seed) => ({
    name: `random_${seed}`,
    input: randomInput(seed, 5 + (seed % 20), 1.5 * (5 + (seed % 20))),
    every: false,
  })),
  { name: "random_40", input: randomInput(40, 40, 60), every: false },
  { name: "random_100", input: randomInput(100, 100, 200), every: false },
];
// Where every step was checked, every pseudo-code line was lit at one of them.
const litThroughout = ["worked_run", "twelve_vertices"];
// The checks of what more than a step shows, each with the runs it takes, by name: a list of
// names stands for one argument.
const pageChecks = [
  [checkControls, "worked_run", "random_100"],
  [checkLegibility, ["worked_run", "twelve_vertices"], ["random_40", "random_100"]],
  [checkKey, "twelve_vertices"],
  [checkScrubberAndSpeed, "worked_run"],
  [checkSearchMarks, "twelve_vertices"],
  [checkReportMove, "twelve_vertices"],
  [checkSpeeds, "worked_run"],
  [checkHover, "worked_run"],
  ...["lines", "vertices", "edges"].map((level) => [
    (page, run) => checkAsking(page, run, level),
    "twelve_vertices",
  ]),
  [checkSavedPictures, "twelve_vertices", "worked_run"],
  [checkLargeText, ["worked_run", "twelve_vertices"]],
];
// The screenshots taken where SCC_SCREENSHOTS names a folder: a run, at the middle of a level.
const screenshotsTaken = [
  ["worked_run", "vertices"],
  ["twelve_vertices", "edges"],
  ["random_40", "vertices"],
  ["random_100", "vertices"],
  ["random_100", "lines"],
];

async function checkEverything(page) {
  const runs = new Map();
  for (const { name, input, options, every } of replayedRuns) {
    const run = runOf(name, input, options);
    runs.set(name, run);
    await open(page, run.url);
    await checkSteps(page, run, every);
  }
  for (const name of litThroughout) {
    const run = runs.get(name);
    const unlit = everyCodeLine.filter((line) => !run.codeLinesLit.has(line));
    check(unlit.length === 0, `${run.name}: pseudo-code lines never lit: ${unlit}`);
  }
  const argumentOf = (names) =>
    Array.isArray(names) ? names.map((name) => runs.get(name)) : runs.get(names);
  for (const [checkOf, ...names] of pageChecks) await checkOf(page, ...names.map(argumentOf));
  if (!screenshots) return;
  for (const [name, level] of screenshotsTaken) {
    const run = runs.get(name);
    const steps = levelsOf(run.moments)[level];
    await open(page, `${run.url}#step=${Math.floor(steps.length / 2)}&detail=${level}`);
    await page.screenshot({ path: join(screenshots, `${browserName}-${run.name}-${level}.png`) });
  }
}

if (mode === "--make-pages") {
  makeTimedPages(process.argv[8]);
  await finish(failures === 0 ? 0 : 1);
}

try {
  browser = await launch(lessMotion);
  const page = await browser.newPage();
  if (browserName === "chromium")
    await page.emulateMediaFeatures([{ name: "prefers-reduced-motion", value: "reduce" }]);
  page.on("pageerror", (error) => check(false, `the page's script failed: ${error.message}`));
  await page.setViewport({ width: 1280, height: 800 });
  if (mode === "--speed") {
    await measure(page, process.argv[8]);
  } else {
    await checkEverything(page);
  }
} catch (error) {
  check(false, `the browser could not be driven: ${error.stack ?? error}`);
}
console.log(
  failures === 0
    ? `${browserName}: every step as the transcripts imply`
    : `${browserName}: ${failures} failures`,
);
await finish(failures === 0 ? 0 : 1);
