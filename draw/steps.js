// The replay of both passes on the picture of the graph. The picture is scc-draw's own SVG, laid
// out once; a step only changes classes and text on it. The run comes as its events, in the
// program's order; a level of detail is a choice of which events are steps. The state is one
// moment, the last event applied, and draw() shows any moment from its state alone, so that going
// back is as easy as going forward and #step=K&detail=L opens there.
"use strict";

const run = JSON.parse(document.getElementById("run").textContent);
const n = run.vertexCount;
const edges = run.edges;
const svg = document.querySelector("#picture svg");
const view = document.getElementById("view");

// ---- The events, and the steps each level of detail makes of them ----

const edgeKinds = ["", "tree", "back", "forward", "cross"];
const tree = edgeKinds.indexOf("tree");
const events = run.events.map(([kind, vertex, edge, edgeKind, line]) => ({ kind, vertex, edge, edgeKind: edgeKinds.indexOf(edgeKind), line }));
// Each event's pass (1 or 2; 0 before the first, 3 for the report), the root of the search it is
// part of, and, in the second pass, the component that search makes.
{
  let pass = 0;
  let root = -1;
  let component = -1;
  for (const event of events) {
    if (event.kind === "firstPass") pass = 1;
    if (event.kind === "secondPass") pass = 2;
    if (event.kind === "report") pass = 3;
    if (event.kind === "popUnreached") component += 1;
    if (event.kind === "reach" && event.edge < 0) root = event.vertex;
    Object.assign(event, { pass, root, component });
    event.endsSearch = event.kind === "finish" && event.vertex === root;
  }
}
// The latest line written at or before each event: the transcript line a moment shows.
const lineAt = new Int32Array(events.length);
events.forEach((event, i) => { lineAt[i] = event.line >= 0 ? event.line : i > 0 ? lineAt[i - 1] : -1; });

// A level's steps are the moments after its events; the first step of each is the graph as
// entered, before any event (moment -1). Events between two steps are taken in the later one.
const isStepAt = {
  lines: (e) => ["firstPass", "secondPass", "report"].includes(e.kind) || (e.kind === "finish" && (e.pass === 1 || e.endsSearch)),
  vertices: (e) => isStepAt.lines(e) || ["reach", "finish", "popUnreached"].includes(e.kind),
  edges: (e) => isStepAt.vertices(e) || e.kind === "passOver",
};
const stepsOf = {};
for (const level of Object.keys(isStepAt)) {
  stepsOf[level] = [-1];
  events.forEach((event, i) => { if (isStepAt[level](event)) stepsOf[level].push(i); });
}

// ---- The state at a moment, kept in one array so that a checkpoint is one copy ----

const edgeCount = edges.length;
const slices = { d: n, f: n, joined: n, open: n, path: n, stack: n, kinds: 2 * edgeCount, counts: 6 };
// The counts a state keeps: the pass, the vertices the first pass has reached and finished, the
// searches open, the stack's height, the components complete.
const count = { pass: 0, reached: 1, finished: 2, open: 3, stacked: 4, complete: 5 };
class State {
  constructor() {
    let size = 0;
    for (const length of Object.values(slices)) size += length;
    this.cells = new Int32Array(size);
    let at = 0;
    for (const [name, length] of Object.entries(slices)) {
      this[name] = this.cells.subarray(at, at + length);
      at += length;
    }
    this.joined.fill(-1);
    this.moment = -1;
  }
  copyFrom(other) {
    this.cells.set(other.cells);
    this.moment = other.moment;
  }
  get pass() { return this.counts[count.pass]; }
  // Where an edge's kind is kept: each pass classifies the edges anew.
  kindAt(edge) { return (this.pass >= 2 ? edgeCount : 0) + edge; }
  kindOf(edge) { return this.kinds[this.kindAt(edge)]; }
  // The vertex that edge leads the current pass to: the first pass walks every edge backwards.
  childOf(edge) { return edges[edge][this.pass === 1 ? 0 : 1]; }
}

// What one event changes. d and f are the first pass's places in its orders of reaching and
// finishing, counted from 1; joined is the component a vertex joins in the second pass.
function apply(state, event) {
  const c = state.counts;
  const v = event.vertex;
  switch (event.kind) {
    case "firstPass": c[count.pass] = 1; break;
    case "secondPass": c[count.pass] = 2; break;
    case "report": c[count.pass] = 3; break;
    case "reach":
      if (state.pass === 1) state.d[v] = ++c[count.reached];
      else state.joined[v] = event.component;
      state.open[v] = 1;
      state.path[c[count.open]++] = v;
      if (event.edge >= 0) state.kinds[state.kindAt(event.edge)] = tree;
      break;
    case "passOver": state.kinds[state.kindAt(event.edge)] = event.edgeKind; break;
    case "finish":
      state.open[v] = 0;
      c[count.open] -= 1;
      if (state.pass === 1) {
        state.f[v] = ++c[count.finished];
        state.stack[c[count.stacked]++] = v;
      } else if (event.endsSearch) {
        c[count.complete] += 1;
      }
      break;
    case "popReached":
    case "popUnreached": c[count.stacked] -= 1; break;
  }
  state.moment += 1;
}

// A checkpoint every `spacing` events, so that any moment is at most that many events from a
// copy; the spacing grows with the run so that the checkpoints stay within a few million cells.
const working = new State();
const spacing = Math.max(32, Math.ceil((events.length * working.cells.length) / 4e6));
const checkpoints = [];
{
  const state = new State();
  for (let i = 0; i <= events.length; i += 1) {
    if ((i % spacing) === 0) {
      const copy = new State();
      copy.copyFrom(state);
      checkpoints.push(copy);
    }
    if (i < events.length) apply(state, events[i]);
  }
}
function stateAt(moment) {
  if (moment < working.moment || moment - working.moment > spacing) working.copyFrom(checkpoints[Math.floor((moment + 1) / spacing)]);
  while (working.moment < moment) apply(working, events[working.moment + 1]);
  return working;
}

// ---- The picture's parts, found by the titles Graphviz gives them ----

const titleOf = (group) => group.querySelector("title").textContent;
const vertexNodes = [];
for (const node of svg.querySelectorAll("g.node")) {
  if (!/^\d+$/.test(titleOf(node))) continue;
  node.classList.add("vertex");
  vertexNodes[Number(titleOf(node))] = node;
}
const boxes = [];
const boxColours = [];
for (const box of svg.querySelectorAll("g.cluster")) {
  const component = Number(titleOf(box).replace("cluster_", ""));
  boxes[component] = box;
  boxColours[component] = box.querySelector("polygon")?.getAttribute("fill") ?? "none";
}
const edgeGroups = new Map([...svg.querySelectorAll("g.edge")].map((group) => [titleOf(group), group]));
const edgeElements = edges.map(([from, to]) => edgeGroups.get(`${from}->${to}`));

// The second line of a vertex's label shows d/f; a double outline is two shapes, the outer one
// shown once its search has started. Vertices are circles unless the user asked for another
// shape, which any of these draws.
const labels = vertexNodes.map((node) => node.querySelectorAll("text")[1] ?? null);
const outlines = vertexNodes.map((node) => [...node.querySelectorAll("ellipse, polygon, path")]);
const middleOf = (shape) => {
  const box = shape.getBBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2, radius: Math.max(box.width, box.height) / 2 };
};
// The outline Graphviz fills; a second one, round it, stays unfilled.
const fills = outlines.map((shapes) => shapes.filter((shape) => shape.getAttribute("fill") !== "none"));
labels.forEach((label, v) => {
  if (!label || !outlines[v].length) return;
  label.setAttribute("x", String(middleOf(outlines[v][0]).x));
  label.setAttribute("text-anchor", "middle");
});
for (const shapes of outlines) {
  for (const shape of shapes) shape.classList.add("outline");
  if (shapes.length > 1) {
    const outer = shapes.reduce((a, b) => (middleOf(a).radius > middleOf(b).radius ? a : b));
    outer.classList.add("outer");
  }
}

// A ring round the current vertex, drawn with the picture's nodes, so that it is found at a
// glance however far the picture is zoomed out: never smaller than a thumb's width on screen.
const graphGroup = svg.querySelector("g.graph") ?? svg;
const locator = document.createElementNS("http://www.w3.org/2000/svg", "circle");
locator.setAttribute("id", "locator");
graphGroup.appendChild(locator);
function placeLocator(vertex) {
  const shape = vertex >= 0 ? outlines[vertex]?.[0] : null;
  locator.classList.toggle("shown", Boolean(shape));
  if (!shape) return;
  const pixelsPerUnit = graphGroup.getScreenCTM()?.a || 1;
  const middle = middleOf(shape);
  locator.setAttribute("cx", String(middle.x));
  locator.setAttribute("cy", String(middle.y));
  locator.setAttribute("r", String(Math.max(middle.radius + 6, 22 / pixelsPerUnit)));
}

// Each edge gets a second arrowhead at its tail, shown while the first pass searches the
// reversed graph: the same triangle as at its head, turned round.
for (const edge of edgeElements) {
  const path = edge?.querySelector("path");
  const head = edge?.querySelector("polygon");
  if (!path || !head) continue;
  const length = path.getTotalLength();
  const tip = path.getPointAtLength(0);
  const behind = path.getPointAtLength(Math.min(10, length));
  const norm = Math.hypot(behind.x - tip.x, behind.y - tip.y) || 1;
  const [ux, uy] = [(behind.x - tip.x) / norm, (behind.y - tip.y) / norm];
  const points = [[tip.x, tip.y], [tip.x + 10 * ux - 3.5 * uy, tip.y + 10 * uy + 3.5 * ux], [tip.x + 10 * ux + 3.5 * uy, tip.y + 10 * uy - 3.5 * ux]];
  const tail = document.createElementNS("http://www.w3.org/2000/svg", "polygon");
  tail.setAttribute("points", points.map((p) => p.join(",")).join(" "));
  tail.setAttribute("class", "tail-arrow");
  head.classList.add("head-arrow");
  edge.appendChild(tail);
}

const lineItems = run.lines.map((text) => {
  const item = document.createElement("li");
  item.textContent = text;
  return item;
});
document.getElementById("lines").append(...lineItems);
const codeLines = new Map([...document.querySelectorAll("#code li")].map((item) => [item.dataset.line, item]));

// ---- Zoom and pan: the picture's viewBox, fitted to the window on load ----

const whole = svg.viewBox.baseVal;
const fitted = { x: whole.x, y: whole.y, width: whole.width, height: whole.height };
let shownBox = { ...fitted };
svg.removeAttribute("width");
svg.removeAttribute("height");
function showBox(box) {
  const width = Math.min(fitted.width, Math.max(fitted.width / 400, box.width));
  const height = (width / box.width) * box.height;
  shownBox = { x: box.x, y: box.y, width, height };
  svg.setAttribute("viewBox", `${shownBox.x} ${shownBox.y} ${shownBox.width} ${shownBox.height}`);
  placeLocator(currentVertex());
}
const isZoomedIn = () => shownBox.width < fitted.width * 0.999;
// Scales the view by `factor` about a point of the picture, which stays where it is.
function zoom(factor, about) {
  if (factor > 1 && !isZoomedIn()) return;
  const width = Math.min(fitted.width, shownBox.width * factor);
  if (width >= fitted.width) return showBox(fitted);
  const scale = width / shownBox.width;
  showBox({ x: about.x - (about.x - shownBox.x) * scale, y: about.y - (about.y - shownBox.y) * scale, width, height: shownBox.height * scale });
}
// A point of the window, in the picture's own units.
function pictureAt(clientX, clientY) {
  const point = svg.createSVGPoint();
  point.x = clientX;
  point.y = clientY;
  return point.matrixTransform(svg.getScreenCTM().inverse());
}
function centreOf(vertex) {
  const box = vertexNodes[vertex]?.getBoundingClientRect();
  return box ? pictureAt(box.x + box.width / 2, box.y + box.height / 2) : null;
}
function zoomAboutCurrent(factor) {
  const vertex = currentVertex();
  const rect = svg.getBoundingClientRect();
  zoom(factor, (vertex >= 0 && centreOf(vertex)) || pictureAt(rect.x + rect.width / 2, rect.y + rect.height / 2));
  keepInView();
}
// Zoomed in, the view follows the current vertex once it comes near the view's edge.
function keepInView() {
  const vertex = currentVertex();
  if (!isZoomedIn() || vertex < 0) return;
  const node = vertexNodes[vertex].getBoundingClientRect();
  const rect = view.getBoundingClientRect();
  const margin = Math.min(rect.width, rect.height) / 8;
  if (node.left >= rect.left + margin && node.right <= rect.right - margin && node.top >= rect.top + margin && node.bottom <= rect.bottom - margin) return;
  const centre = centreOf(vertex);
  showBox({ ...shownBox, x: centre.x - shownBox.width / 2, y: centre.y - shownBox.height / 2 });
}
view.addEventListener("wheel", (event) => {
  event.preventDefault();
  zoom(event.deltaY < 0 ? 1 / 1.25 : 1.25, pictureAt(event.clientX, event.clientY));
}, { passive: false });
let drag = null;
view.addEventListener("pointerdown", (event) => {
  drag = { from: pictureAt(event.clientX, event.clientY) };
  view.setPointerCapture(event.pointerId);
});
view.addEventListener("pointermove", (event) => {
  if (!drag) return;
  const at = pictureAt(event.clientX, event.clientY);
  showBox({ ...shownBox, x: shownBox.x - (at.x - drag.from.x), y: shownBox.y - (at.y - drag.from.y) });
});
view.addEventListener("pointerup", () => { drag = null; });

// ---- Drawing a moment: only what differs from what is shown is touched ----

let level = "vertices";
let current = 0; // the step of the level shown
let player = null;
const momentOf = (step) => stepsOf[level][step];
const eventAt = (moment) => (moment >= 0 ? events[moment] : null);
function currentVertex() {
  const event = eventAt(momentOf(current));
  return event && event.vertex >= 0 ? event.vertex : -1;
}

const shownVertices = new Array(n).fill("");
const shownLabels = new Array(n).fill(null);
const shownEdges = new Array(edgeCount).fill("");
const shownLit = [];
const shownLists = { stack: [], path: [] };
let shownReversed = null;
let shownLine = -1;
let shownCodeLine = null;

function vertexLook(state, v, currentV, isRoot) {
  const pass = state.pass;
  const classes = ["vertex"];
  if (pass === 1) {
    classes.push("pass1");
    if (state.d[v] > 0) classes.push("reached");
    if (state.f[v] > 0) classes.push("finished");
  }
  if (pass >= 2 && state.joined[v] >= 0) classes.push("joined");
  if (state.open[v]) classes.push("open");
  if (v === currentV) classes.push("current");
  // A second-pass search starts at its pop, the step before its root is reached.
  if (isRoot && pass >= 2 && (state.joined[v] >= 0 || v === currentV)) classes.push("root");
  return classes.join(" ");
}

const roots = new Set(events.filter((e) => e.kind === "popUnreached").map((e) => e.vertex));

function drawPicture(state, event) {
  const currentV = event && event.vertex >= 0 ? event.vertex : -1;
  const isReversed = state.pass === 1;
  if (isReversed !== shownReversed) svg.classList.toggle("reversed", (shownReversed = isReversed));
  for (let v = 0; v < n; v += 1) {
    const node = vertexNodes[v];
    if (!node) continue;
    const look = vertexLook(state, v, currentV, roots.has(v));
    if (look !== shownVertices[v]) {
      node.setAttribute("class", `node ${look}`);
      const fill = state.pass >= 2 && state.joined[v] >= 0 ? boxColours[state.joined[v]] : "";
      for (const shape of fills[v]) shape.style.fill = fill;
      shownVertices[v] = look;
    }
    const label = state.d[v] > 0 ? `${state.d[v]}/${state.f[v] > 0 ? state.f[v] : ""}` : "";
    if (labels[v] && label !== shownLabels[v]) labels[v].textContent = shownLabels[v] = label;
  }
  const currentEdge = event && event.edge >= 0 ? event.edge : -1;
  for (let e = 0; e < edgeCount; e += 1) {
    const kind = state.kindOf(e);
    const onPath = kind === tree && state.open[state.childOf(e)] === 1;
    const look = `${edgeKinds[kind]}${onPath ? " on-path" : ""}${e === currentEdge ? " current" : ""}`;
    if (look !== shownEdges[e] && edgeElements[e]) {
      edgeElements[e].setAttribute("class", `edge ${look}`);
      shownEdges[e] = look;
    }
  }
  boxes.forEach((box, c) => {
    const lit = c < state.counts[count.complete] || state.pass === 3;
    if (lit !== shownLit[c]) box.classList.toggle("lit", (shownLit[c] = lit));
  });
}

// A list of vertices shown with its first entry at the top, or its last; only the entries past
// what it and the one shown have in common are taken away and added.
function drawList(name, vertices, topFirst) {
  const list = document.getElementById(name);
  const shown = shownLists[name];
  let common = 0;
  while (common < shown.length && common < vertices.length && shown[common] === vertices[common]) common += 1;
  for (let i = shown.length; i > common; i -= 1) (topFirst ? list.firstElementChild : list.lastElementChild).remove();
  for (let i = common; i < vertices.length; i += 1) {
    const item = document.createElement("li");
    item.textContent = vertices[i];
    if (topFirst) list.prepend(item);
    else list.append(item);
  }
  shownLists[name] = Array.from(vertices);
}

// The pseudo-code line of each event.
function codeLineOf(event) {
  if (!event) return null;
  switch (event.kind) {
    case "reach": return event.edge < 0 ? "reach" : "descend";
    case "report": return null;
    default: return event.kind;
  }
}

const ordinal = (k) => `${k}${k % 100 >= 11 && k % 100 <= 13 ? "th" : ["th", "st", "nd", "rd"][k % 10] ?? "th"}`;
const edgeWords = {
  back: "a back edge: the search of its target is still open",
  forward: "a forward edge: its target was reached after its source, and its search is over",
  cross: "a cross edge: its target was reached before its source, and its search is over",
};
// The edge a cell stands for, as the pass walks it.
function walked(event) {
  const [from, to] = edges[event.edge];
  return event.pass === 1 ? `${to} → ${from} (the edge ${from} → ${to} turned round)` : `${from} → ${to}`;
}

function context(state, event) {
  if (!event) return "The graph as entered.";
  const complete = `${state.counts[count.complete]} of ${run.componentCount} components complete`;
  const isSearching = ["reach", "passOver", "finish"].includes(event.kind);
  const search = isSearching ? ` · search from ${event.root}` : "";
  if (event.pass === 1) return `First pass, on the reversed graph${search}`;
  if (event.pass === 2) return `Second pass, on the graph as entered${search} · ${complete}`;
  return `The report · ${complete}`;
}

function explain(state, event, passedOver) {
  if (!event) return "Nothing is searched yet. Step forward to replay the analysis.";
  const v = event.vertex;
  const popped = passedOver.length ? ` Popped first, reached already and passed over: ${passedOver.join(", ")}.` : "";
  switch (event.kind) {
    case "firstPass": return "The first pass searches the reversed graph, every edge turned round, from each vertex 0 to N-1 not yet reached.";
    case "reach": {
      const place = event.pass === 1 ? `, ${ordinal(state.d[v])} to be reached` : `, and joins component ${event.component}`;
      if (event.edge < 0) return `${popped}A search starts from ${v}: ${v} is reached${place}.`.trim();
      return `The tree edge ${walked(event)} leads to ${v}, not yet reached: the search descends, and ${v} is reached${place}.`;
    }
    case "passOver": return `The cell of ${v}'s list names ${edges[event.edge][event.pass === 1 ? 0 : 1]}, reached already: ${walked(event)} is ${edgeWords[edgeKinds[event.edgeKind]]}. It is passed over.`;
    case "finish": {
      if (event.pass === 1) return `${v}'s list is done: ${v} finishes ${ordinal(state.f[v])} and is pushed onto the stack.`;
      if (!event.endsSearch) return `${v}'s list is done.`;
      const members = run.componentOf.map((c, u) => (c === event.component ? u : -1)).filter((u) => u >= 0);
      return `${popped} The search from ${event.root} is over: component ${event.component} is complete, with ${members.join(", ")}.`.trim();
    }
    case "secondPass": return "The second pass clears the first pass's marks and pops vertices from the stack, searching the graph as entered from each one not yet reached.";
    case "popUnreached": return `${popped} Popped ${v}, not yet reached: its phase-2 line, and a search from ${v} for component ${event.component}.`.trim();
    case "popReached": return `Popped ${v}, reached already: passed over.`;
    default: return `${popped} Every vertex has its component.`.trim();
  }
}

function draw() {
  const moment = momentOf(current);
  const event = eventAt(moment);
  const state = stateAt(moment);
  drawPicture(state, event);
  drawList("stack", state.stack.subarray(0, state.counts[count.stacked]), true);
  drawList("path", state.path.subarray(0, state.counts[count.open]), false);
  // The stack shows its top, the open searches their innermost.
  document.getElementById("stack").scrollTop = 0;
  const path = document.getElementById("path");
  path.scrollTop = path.scrollHeight;
  const line = moment >= 0 ? lineAt[moment] : -1;
  if (line !== shownLine) {
    lineItems[shownLine]?.classList.remove("current");
    lineItems[line]?.classList.add("current");
    lineItems[line]?.scrollIntoView({ block: "nearest" });
    shownLine = line;
  }
  const codeLine = codeLineOf(event);
  if (codeLine !== shownCodeLine) {
    codeLines.get(shownCodeLine)?.classList.remove("current");
    codeLines.get(codeLine)?.classList.add("current");
    shownCodeLine = codeLine;
  }
  const previous = momentOf(Math.max(0, current - 1));
  const passedOver = events.slice(previous + 1, moment + 1).filter((e) => e.kind === "popReached").map((e) => e.vertex);
  document.getElementById("position").textContent = `step ${current + 1} of ${stepsOf[level].length}`;
  document.getElementById("context").textContent = context(state, event);
  document.getElementById("explanation").textContent = explain(state, event, current > 0 ? passedOver : []);
  if (document.body.dataset.detail !== level) {
    document.body.dataset.detail = level;
    for (const button of document.querySelectorAll("button.detail")) button.setAttribute("aria-pressed", String(button.dataset.detail === level));
  }
  history.replaceState(null, "", `#step=${current + 1}&detail=${level}`);
  keepInView();
  placeLocator(currentVertex());
}

function go(step) {
  current = Math.max(0, Math.min(stepsOf[level].length - 1, step));
  if (current === stepsOf[level].length - 1) pause();
  draw();
}

// Another level keeps the moment: the step of that level that takes the current event.
function chooseLevel(name) {
  const moment = momentOf(current);
  level = name;
  const steps = stepsOf[level];
  let step = steps.findIndex((m) => m >= moment);
  if (step < 0) step = steps.length - 1;
  go(step);
}

function pause() {
  clearInterval(player);
  player = null;
  document.getElementById("play").textContent = "Play";
}

function togglePlay() {
  if (player) return pause();
  if (current === stepsOf[level].length - 1) go(0);
  player = setInterval(() => go(current + 1), 900);
  document.getElementById("play").textContent = "Pause";
}

document.getElementById("first").addEventListener("click", () => go(0));
document.getElementById("back").addEventListener("click", () => go(current - 1));
document.getElementById("next").addEventListener("click", () => go(current + 1));
document.getElementById("last").addEventListener("click", () => go(stepsOf[level].length - 1));
document.getElementById("play").addEventListener("click", togglePlay);
document.getElementById("zoom-in").addEventListener("click", () => zoomAboutCurrent(1 / 1.5));
document.getElementById("zoom-out").addEventListener("click", () => zoomAboutCurrent(1.5));
document.getElementById("fit").addEventListener("click", () => showBox(fitted));
for (const button of document.querySelectorAll("button.detail")) button.addEventListener("click", () => chooseLevel(button.dataset.detail));
document.addEventListener("keydown", (event) => {
  // A focused button takes Space and Enter itself.
  if (event.target instanceof HTMLButtonElement && (event.key === " " || event.key === "Enter")) return;
  const moves = {
    ArrowRight: () => go(current + 1), ArrowLeft: () => go(current - 1), Home: () => go(0), End: () => go(stepsOf[level].length - 1),
    " ": togglePlay, "+": () => zoomAboutCurrent(1 / 1.5), "=": () => zoomAboutCurrent(1 / 1.5), "-": () => zoomAboutCurrent(1.5),
  };
  if (!(event.key in moves) || event.altKey || event.ctrlKey || event.metaKey) return;
  event.preventDefault();
  moves[event.key]();
});

// The step and level the address asks for; #step=K alone is the vertex level.
function asked() {
  const match = /^#step=(\d+)(?:&detail=(lines|vertices|edges))?$/.exec(location.hash);
  return match ? { step: Number(match[1]) - 1, detail: match[2] ?? "vertices" } : { step: 0, detail: "vertices" };
}
function goAsked() {
  const { step, detail } = asked();
  level = detail;
  go(step);
}
window.addEventListener("hashchange", () => {
  const { step, detail } = asked();
  if (step !== current || detail !== level) goAsked();
});
goAsked();
