// The replay of both passes on the picture of the graph, in three parts put together in this
// order: the model (this file: the events, the steps of each level, the state at a moment; no
// DOM), the view (the picture's marks and the panels) and the controls (keys, buttons, address).
// The run comes as its events, in the program's order; a level of detail is a choice of which
// events are steps. The state is one moment, the last event applied, and a moment is drawn from
// its state alone, so that going back is as easy as going forward and an address opens there.
"use strict";

const run = JSON.parse(document.getElementById("run").textContent);
const n = run.vertexCount;
const edges = run.edges;
const edgeCount = edges.length;

// ---- The events, and the steps each level of detail makes of them ----

const edgeKinds = ["", "tree", "back", "forward", "cross"];
const tree = edgeKinds.indexOf("tree");
const events = run.events.map(([kind, vertex, edge, edgeKind, line]) => ({
  kind,
  vertex,
  edge,
  edgeKind: edgeKinds.indexOf(edgeKind),
  line,
}));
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
// The last line written at or before each event: the transcript's line at that moment.
const lineAt = new Int32Array(events.length);
events.forEach((event, i) => {
  lineAt[i] = event.line >= 0 ? event.line : i > 0 ? lineAt[i - 1] : -1;
});
const lastLineAt = (moment) => (moment >= 0 ? lineAt[moment] : -1);

// A level's steps are the moments after its events; the first step of each is the graph as
// entered, before any event (moment -1). Events between two steps are taken in the later one.
const headings = ["reversal", "firstPass", "secondPass", "report"];
const isStepAt = {
  lines: (e) =>
    headings.includes(e.kind) || (e.kind === "finish" && (e.pass === 1 || e.endsSearch)),
  vertices: (e) => isStepAt.lines(e) || ["reach", "finish", "popUnreached"].includes(e.kind),
  edges: (e) => isStepAt.vertices(e) || ["passOver", "popReached", "startReached"].includes(e.kind),
};
const levels = Object.keys(isStepAt);
const stepsOf = {};
for (const level of levels) {
  stepsOf[level] = [-1];
  events.forEach((event, i) => {
    if (isStepAt[level](event)) stepsOf[level].push(i);
  });
}

// The pseudo-code line an event carries out and, where it is one turn of a loop, the loop's line.
function codeLinesOf(event) {
  if (!event) return { line: null, loop: null };
  switch (event.kind) {
    case "startReached":
      return { line: "firstLoop", loop: null };
    case "reach":
      if (event.edge >= 0) return { line: "descend", loop: "look" };
      return { line: "reach", loop: event.pass === 1 ? "firstLoop" : null };
    case "passOver":
      return { line: "passOver", loop: "look" };
    case "popReached":
    case "popUnreached":
      return { line: event.kind, loop: "secondLoop" };
    case "report":
      return { line: null, loop: null };
    default:
      return { line: event.kind, loop: null };
  }
}

// ---- The state at a moment, kept in one array so that a checkpoint is one copy ----

const slices = {
  d: n,
  f: n,
  joined: n,
  open: n,
  path: n,
  stack: n,
  kinds: 2 * edgeCount,
  counts: 5,
};
// The counts a state keeps: the pass, the first pass's clock, the searches open, the stack's
// height, the components complete.
const count = { pass: 0, clock: 1, open: 2, stacked: 3, complete: 4 };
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
  get pass() {
    return this.counts[count.pass];
  }
  get complete() {
    return this.counts[count.complete];
  }
  // Where an edge's kind is kept: each pass classifies the edges anew.
  kindAt(edge) {
    return (this.pass >= 2 ? edgeCount : 0) + edge;
  }
  kindOf(edge) {
    return this.kinds[this.kindAt(edge)];
  }
  // The vertex that edge leads the current pass to: the first pass walks every edge backwards.
  childOf(edge) {
    return edges[edge][this.pass === 1 ? 0 : 1];
  }
  stackShown() {
    return this.stack.subarray(0, this.counts[count.stacked]);
  }
  pathShown() {
    return this.path.subarray(0, this.counts[count.open]);
  }
  // Whether the box of component c is complete: its search is over, or the report has come.
  isComplete(c) {
    return c < this.complete || this.pass === 3;
  }
}

// What one event changes. d and f are the first pass's times on one clock, which ticks at every
// reach and every finish, 1 to 2N, as a textbook times a depth-first search; joined is the
// component a vertex joins in the second pass.
function apply(state, event) {
  const c = state.counts;
  const v = event.vertex;
  switch (event.kind) {
    case "firstPass":
      c[count.pass] = 1;
      break;
    case "secondPass":
      c[count.pass] = 2;
      break;
    case "report":
      c[count.pass] = 3;
      break;
    case "reach":
      if (state.pass === 1) state.d[v] = ++c[count.clock];
      else state.joined[v] = event.component;
      state.open[v] = 1;
      state.path[c[count.open]++] = v;
      if (event.edge >= 0) state.kinds[state.kindAt(event.edge)] = tree;
      break;
    case "passOver":
      state.kinds[state.kindAt(event.edge)] = event.edgeKind;
      break;
    case "finish":
      state.open[v] = 0;
      c[count.open] -= 1;
      if (state.pass === 1) {
        state.f[v] = ++c[count.clock];
        state.stack[c[count.stacked]++] = v;
      } else if (event.endsSearch) {
        c[count.complete] += 1;
      }
      break;
    case "popReached":
    case "popUnreached":
      c[count.stacked] -= 1;
      break;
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
    if (i % spacing === 0) {
      const copy = new State();
      copy.copyFrom(state);
      checkpoints.push(copy);
    }
    if (i < events.length) apply(state, events[i]);
  }
}
function stateAt(moment) {
  if (moment < working.moment || moment - working.moment > spacing)
    working.copyFrom(checkpoints[Math.floor((moment + 1) / spacing)]);
  while (working.moment < moment) apply(working, events[working.moment + 1]);
  return working;
}

// ---- The words of a moment ----

const eventAt = (moment) => (moment >= 0 ? events[moment] : null);
const ordinal = (k) =>
  `${k}${k % 100 >= 11 && k % 100 <= 13 ? "th" : (["th", "st", "nd", "rd"][k % 10] ?? "th")}`;
const edgeWords = {
  back: "a back edge: the search of its target is still open",
  forward: "a forward edge: its target was reached after its source, and its search is over",
  cross: "a cross edge: its target was reached before its source, and its search is over",
};
// The vertex a cell names, and the edge it stands for, as the pass walks it.
const targetOf = (event) => edges[event.edge][event.pass === 1 ? 0 : 1];
function walked(event) {
  const [from, to] = edges[event.edge];
  return event.pass === 1
    ? `${to} → ${from} (the edge ${from} → ${to} turned round)`
    : `${from} → ${to}`;
}
const componentsComplete = (k) => `${k} component${k === 1 ? "" : "s"} complete`;

// The pass, the search under way and, in the second pass, the components found so far: never
// how many there will be, which the run has not found yet.
function context(state, event) {
  if (!event) return "The graph as entered.";
  if (event.pass === 0) return "Before the first pass";
  const isSearching = ["reach", "passOver", "finish"].includes(event.kind);
  const search = isSearching ? ` · search from ${event.root}` : "";
  if (event.pass === 1) return `First pass, on the reversed graph${search}`;
  if (event.pass === 2)
    return `Second pass, on the graph as entered${search} · ${componentsComplete(state.complete)}`;
  return `The report · ${componentsComplete(state.complete)}`;
}

// What a step did. `skipped` are the events of the step before its own, which a coarser level
// takes with it: start vertices and pops passed over as reached already.
function explain(state, event, skipped) {
  if (!event) return "Nothing is searched yet. Step forward to replay the analysis.";
  const v = event.vertex;
  const passedOver = (kind) => skipped.filter((e) => e.kind === kind).map((e) => e.vertex);
  const starts = passedOver("startReached");
  const pops = passedOver("popReached");
  const before = [
    starts.length ? `Start vertices reached already, passed over: ${starts.join(", ")}.` : "",
    pops.length ? `Popped first, reached already and passed over: ${pops.join(", ")}.` : "",
  ]
    .filter(Boolean)
    .join(" ");
  const words = (text) => `${before} ${text}`.trim();
  switch (event.kind) {
    case "reversal":
      return "scc builds the reversed graph: the same vertices, every edge turned round. Each vertex's list holds the vertices with an edge to it, in ascending order.";
    case "firstPass":
      return "The first pass searches the reversed graph from each vertex 0 to N-1 not yet reached. One clock times it: a tick at every reach and every finish.";
    case "startReached":
      return `The first pass's loop comes to ${v}: reached already by an earlier search, it is passed over.`;
    case "reach": {
      const place =
        event.pass === 1
          ? ` at ${state.d[v]}`
          : event.edge < 0
            ? ""
            : `, in the search from ${event.root}`;
      if (event.edge < 0) return words(`A search starts from ${v}: ${v} is reached${place}.`);
      return `The tree edge ${walked(event)} leads to ${v}, not yet reached: the search descends, and ${v} is reached${place}.`;
    }
    case "passOver":
      return `The cell of ${v}'s list names ${targetOf(event)}, reached already: ${walked(event)} is ${edgeWords[edgeKinds[event.edgeKind]]}. It is passed over.`;
    case "finish": {
      if (event.pass === 1)
        return `${v}'s list is done: ${v} finishes at ${state.f[v]}: pushed, ${ordinal(state.counts[count.stacked])} on the stack.`;
      if (!event.endsSearch) return `${v}'s list is done.`;
      const members = Array.from(state.joined.keys()).filter(
        (u) => state.joined[u] === event.component,
      );
      return words(
        `The search from ${event.root} is over: component ${event.component} is complete, with ${members.join(", ")}.`,
      );
    }
    case "secondPass":
      return "The second pass clears the first pass's marks and pops vertices from the stack, searching the graph as entered from each one not yet reached.";
    case "popUnreached":
      return words(
        `Popped ${v}, not yet reached: its phase-2 line, and a search from ${v}, whose vertices make the next component.`,
      );
    case "popReached":
      return `Popped ${v}, reached already by an earlier search of this pass: passed over.`;
    default:
      return words("Every vertex has its component.");
  }
}

// ---- Asking first: the question a step answers, its answer, and why ----

// Steps that reach, finish or push a vertex ask which. A second-pass search is asked for at its
// pop (at the line level, at its line's step), so that the reach of its root is no question.
function questionOf(event, level) {
  if (!event) return null;
  const ask = (text, answer, why) => ({ text, answer, why });
  if (
    event.kind === "popUnreached" ||
    (level === "lines" && event.pass === 2 && event.endsSearch)
  ) {
    const v = event.kind === "popUnreached" ? event.vertex : event.root;
    return ask(
      "Which vertex does the second pass start its next search from?",
      v,
      `the stack is popped from its top, and ${v} is the first vertex popped that no search of this pass has reached`,
    );
  }
  const v = event.vertex;
  if (event.kind === "reach" && event.pass === 1 && event.edge < 0)
    return ask(
      "Which vertex does the first pass start its next search from?",
      v,
      `the first pass starts each search from the lowest vertex not yet reached, ${v}`,
    );
  if (event.kind === "reach" && event.edge >= 0)
    return ask(
      "Which vertex does the search reach next?",
      v,
      `the innermost open search walks on through its list, and the next cell that names a vertex not yet reached names ${v}`,
    );
  if (event.kind !== "finish") return null;
  const why = `${v} is the next vertex whose list, walked to its end, names no vertex left to reach`;
  return ask(
    event.pass === 1 ? "Which vertex is pushed next?" : "Which vertex finishes next?",
    v,
    why,
  );
}
