// The replay of both passes on the picture of the graph. The picture is scc-draw's own SVG, laid
// out once; a step only changes classes and text on it. The state is one number, the current
// step, and draw() shows any step from scratch, so that going back is as easy as going forward
// and #step=K opens at step K.
"use strict";

const run = JSON.parse(document.getElementById("run").textContent);
const svg = document.querySelector("#picture svg");
const steps = run.steps;
let current = 0;
let player = null;

// The picture's parts, found by the titles Graphviz gives them: a vertex's number, "cluster_C"
// for the box of component C, "U->V" for an edge.
const titleOf = (group) => group.querySelector("title").textContent;
const vertexNodes = new Map();
for (const node of svg.querySelectorAll("g.node")) {
  if (!/^\d+$/.test(titleOf(node))) continue;
  node.classList.add("vertex");
  vertexNodes.set(Number(titleOf(node)), node);
}
const boxes = new Map();
for (const box of svg.querySelectorAll("g.cluster")) {
  boxes.set(Number(titleOf(box).replace("cluster_", "")), box);
}
const edges = [...svg.querySelectorAll("g.edge")];

// A double outline is two ellipses; the outer one shows only once its search has started.
for (const node of vertexNodes.values()) {
  const ellipses = [...node.querySelectorAll("ellipse")];
  if (ellipses.length > 1) {
    const outer = ellipses.reduce((a, b) => (Number(a.getAttribute("rx")) > Number(b.getAttribute("rx")) ? a : b));
    outer.classList.add("outer");
  }
}

// Each edge gets a second arrowhead at its tail, shown while the first pass searches the
// reversed graph: the same triangle as at its head, turned round.
for (const edge of edges) {
  const path = edge.querySelector("path");
  const head = edge.querySelector("polygon");
  if (!path || !head) continue;
  const length = path.getTotalLength();
  const tip = path.getPointAtLength(0);
  const behind = path.getPointAtLength(Math.min(10, length));
  const dx = behind.x - tip.x;
  const dy = behind.y - tip.y;
  const norm = Math.hypot(dx, dy) || 1;
  const [ux, uy] = [dx / norm, dy / norm];
  const points = [
    [tip.x, tip.y],
    [tip.x + 10 * ux - 3.5 * uy, tip.y + 10 * uy + 3.5 * ux],
    [tip.x + 10 * ux + 3.5 * uy, tip.y + 10 * uy - 3.5 * ux],
  ];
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

// What steps 0 to k have done, replayed from the start.
function stateAt(k) {
  const state = { reversed: false, finish: new Map(), stack: [], lit: new Set(), roots: new Set(), passedOver: [] };
  for (const step of steps.slice(0, k + 1)) {
    state.passedOver = [];
    if (step.kind === "reverse") state.reversed = true;
    if (step.kind === "forward") state.reversed = false;
    if (step.kind === "push") {
      state.finish.set(step.vertex, step.finish);
      state.stack.push(step.vertex);
    }
    if (step.kind === "search" || step.kind === "report") {
      state.passedOver = step.passedOver;
      state.stack.splice(state.stack.length - step.passedOver.length);
    }
    if (step.kind === "search") {
      state.stack.pop();
      state.roots.add(step.vertex);
      state.lit.add(step.component);
    }
  }
  return state;
}

function explain(step, state) {
  switch (step.kind) {
    case "entered": return "The graph as it was entered.";
    case "reverse": return "The first pass searches the reversed graph: every edge turned round.";
    case "push": return `Vertex ${step.vertex}'s search has finished: it is number ${step.finish} to finish, and goes onto the stack.`;
    case "forward": return "The second pass searches the graph as entered, popping vertices from the stack.";
    case "search": {
      const passed = state.passedOver.length ? ` Popped first, already in a component and passed over: ${state.passedOver.join(", ")}.` : "";
      return `Popped ${step.vertex}: its search reaches component ${step.component}.${passed}`;
    }
    default: {
      const passed = state.passedOver.length ? ` The rest of the stack, already placed, is passed over: ${state.passedOver.join(", ")}.` : "";
      return `Every vertex has its component.${passed}`;
    }
  }
}

function draw() {
  const step = steps[current];
  const state = stateAt(current);
  svg.classList.toggle("reversed", state.reversed);
  for (const [vertex, node] of vertexNodes) {
    node.classList.toggle("finished", state.finish.has(vertex));
    node.classList.toggle("root", state.roots.has(vertex));
  }
  for (const [component, box] of boxes) box.classList.toggle("lit", state.lit.has(component));
  const stack = document.getElementById("stack");
  stack.replaceChildren(
    ...state.stack
      .slice()
      .reverse()
      .map((vertex) => {
        const item = document.createElement("li");
        item.textContent = vertex;
        item.dataset.vertex = vertex;
        return item;
      }),
  );
  lineItems.forEach((item, i) => {
    const isCurrent = i === step.line;
    item.classList.toggle("current", isCurrent);
    if (isCurrent) item.setAttribute("aria-current", "step");
    else item.removeAttribute("aria-current");
  });
  if (step.line >= 0) lineItems[step.line].scrollIntoView({ block: "nearest" });
  document.getElementById("position").textContent = `step ${current + 1} of ${steps.length}`;
  document.getElementById("explanation").textContent = explain(step, state);
  history.replaceState(null, "", `#step=${current + 1}`);
}

function go(k) {
  current = Math.max(0, Math.min(steps.length - 1, k));
  if (current === steps.length - 1) pause();
  draw();
}

function pause() {
  clearInterval(player);
  player = null;
  document.getElementById("play").textContent = "Play";
}

function togglePlay() {
  if (player) return pause();
  if (current === steps.length - 1) go(0);
  player = setInterval(() => go(current + 1), 900);
  document.getElementById("play").textContent = "Pause";
}

document.getElementById("first").addEventListener("click", () => go(0));
document.getElementById("back").addEventListener("click", () => go(current - 1));
document.getElementById("next").addEventListener("click", () => go(current + 1));
document.getElementById("last").addEventListener("click", () => go(steps.length - 1));
document.getElementById("play").addEventListener("click", togglePlay);
document.addEventListener("keydown", (event) => {
  // A focused button takes Space and Enter itself.
  if (event.target instanceof HTMLButtonElement && (event.key === " " || event.key === "Enter")) return;
  const moves = { ArrowRight: () => go(current + 1), ArrowLeft: () => go(current - 1), Home: () => go(0), End: () => go(steps.length - 1), " ": togglePlay };
  if (!(event.key in moves) || event.altKey || event.ctrlKey || event.metaKey) return;
  event.preventDefault();
  moves[event.key]();
});

// The step the address asks for, or the first.
function stepAsked() {
  const asked = /^#step=(\d+)$/.exec(location.hash);
  return asked ? Number(asked[1]) - 1 : 0;
}
window.addEventListener("hashchange", () => {
  if (stepAsked() !== current) go(stepAsked());
});
go(stepAsked());
