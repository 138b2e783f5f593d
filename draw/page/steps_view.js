// ---- The view: the picture's marks and the panels, drawn from a moment's state ----

import { model } from "./steps_run.js";

const {
  run,
  n,
  edges,
  edgeCount,
  edgeKinds,
  tree,
  events,
  listsOf,
  listsPassOf,
  ownerOf,
  componentOfVertex,
  membersOf,
  codeLinesOf,
  arrow,
} = model;

// ---- The view's tunables ----

// The ring round the current vertex: never smaller than a thumb's width on screen, and its
// stroke thick enough to be found at a glance on any fill.
const locatorLeastPixels = 22;
const locatorStrokePixels = 3;
// The text sizes the page draws a vertex's id and d/f at when it follows the search, on screen:
// a little above the least a reader can read from a chair (13 and 11 px), so that rounding never
// takes them under. Presentation size makes every text of the page larger by its factor.
const legiblePixels = { id: 13.5, times: 11.5 };
const largeTextFactor = 1.5;
// A press of + or - zooms by half again, a notch of the wheel by a quarter: a few presses go from
// the whole picture to a vertex's text, and the wheel moves in finer steps under the pointer.
export const zoomStep = 1.5;
export const wheelStep = 1.25;
// The narrowest view, as a part of the whole picture's width: far past where one vertex fills the
// window, so that no picture is too large to reach its text, and short of numbers too small.
const deepestZoom = 400;
// The overview's largest size on screen: a corner of the picture's panel, which it never hides.
const overviewLargest = { width: 200, height: 140 };

export const view = document.getElementById("view");
const svgNamespace = "http://www.w3.org/2000/svg";

// A picture's parts, found by the titles Graphviz gives them. The titles of the boxes and of
// their labels name components, which a reader hovering over them would see before the second
// pass has found them, so they go once read.
const titleOf = (group) => group.querySelector("title")?.textContent ?? "";
const middleOf = (shape) => {
  const box = shape.getBBox();
  return {
    x: box.x + box.width / 2,
    y: box.y + box.height / 2,
    radius: Math.max(box.width, box.height) / 2,
  };
};
function preparedPicture(svg) {
  const vertexNodes = [];
  const boxes = [];
  const boxColours = [];
  const boxLabels = [];
  for (const node of svg.querySelectorAll("g.node")) {
    const title = titleOf(node);
    if (/^\d+$/.test(title)) {
      node.classList.add("vertex");
      vertexNodes[Number(title)] = node;
    } else if (/^label_\d+$/.test(title)) {
      node.classList.add("box-label");
      boxLabels[Number(title.slice("label_".length))] = node;
      node.querySelector("title").remove();
    }
  }
  for (const box of svg.querySelectorAll("g.cluster")) {
    const component = Number(titleOf(box).replace("cluster_", ""));
    boxes[component] = box;
    boxColours[component] = box.querySelector("polygon")?.getAttribute("fill") ?? "none";
    box.querySelector("title")?.remove();
  }
  const edgeGroups = new Map(
    [...svg.querySelectorAll("g.edge")].map((group) => [titleOf(group), group]),
  );
  const edgeElements = edges.map(([from, to]) => edgeGroups.get(`${from}->${to}`));

  // A vertex's label is its id, then a second line that shows d/f; a double outline is two
  // shapes, the outer one shown once its search has started. Vertices are circles unless the
  // user asked for another shape, which any of these draws.
  const idTexts = vertexNodes.map((node) => node.querySelector("text"));
  const labels = vertexNodes.map((node) => node.querySelectorAll("text")[1] ?? null);
  const outlines = vertexNodes.map((node) => [...node.querySelectorAll("ellipse, polygon, path")]);
  // The outline Graphviz fills; a second one, round it, stays unfilled.
  const fills = outlines.map((shapes) =>
    shapes.filter((shape) => shape.getAttribute("fill") !== "none"),
  );
  centreAndMarkOutlines(labels, outlines);
  const graphGroup = svg.querySelector("g.graph") ?? svg;
  // A ring round the current vertex, drawn with the picture's nodes, so that it is found at a
  // glance however far the picture is zoomed out.
  const locator = document.createElementNS(svgNamespace, "circle");
  locator.setAttribute("class", "locator");
  graphGroup.appendChild(locator);
  addTailArrows(edgeElements);
  const whole = svg.viewBox.baseVal;
  svg.removeAttribute("width");
  svg.removeAttribute("height");
  svg.setAttribute("preserveAspectRatio", "xMidYMid meet");
  return {
    svg,
    vertexNodes,
    boxes,
    boxColours,
    boxLabels,
    edgeElements,
    idTexts,
    labels,
    outlines,
    fills,
    graphGroup,
    locator,
    wholeBox: { x: whole.x, y: whole.y, width: whole.width, height: whole.height },
    // What the picture shows marked, kept with it, as a picture hidden keeps its marks.
    marks: {
      vertices: new Array(n).fill(""),
      fills: new Array(n).fill(""),
      labels: new Array(n).fill(null),
      edges: new Array(edgeCount).fill(""),
      lit: [],
      reversed: null,
    },
  };
}

// Each vertex's d/f centred under its id, and its outlines classed, the outer of two as such.
function centreAndMarkOutlines(labels, outlines) {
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
}

// Each edge gets a second arrowhead at its tail, shown while the first pass searches the
// reversed graph: the same triangle as at its head, turned round.
function addTailArrows(edgeElements) {
  for (const edge of edgeElements) {
    const path = edge?.querySelector("path");
    const head = edge?.querySelector("polygon");
    if (!path || !head) continue;
    const length = path.getTotalLength();
    const tip = path.getPointAtLength(0);
    const behind = path.getPointAtLength(Math.min(10, length));
    const norm = Math.hypot(behind.x - tip.x, behind.y - tip.y) || 1;
    const [ux, uy] = [(behind.x - tip.x) / norm, (behind.y - tip.y) / norm];
    const points = [
      [tip.x, tip.y],
      [tip.x + 10 * ux - 3.5 * uy, tip.y + 10 * uy + 3.5 * ux],
      [tip.x + 10 * ux + 3.5 * uy, tip.y + 10 * uy - 3.5 * ux],
    ];
    const tail = document.createElementNS(svgNamespace, "polygon");
    tail.setAttribute("points", points.map((p) => p.join(",")).join(" "));
    tail.setAttribute("class", "tail-arrow");
    head.classList.add("head-arrow");
    edge.appendChild(tail);
  }
}

// The pictures: the passes are replayed on one that groups nothing, where one was laid out, and
// the report moves to the grouped one, with its boxes; otherwise the grouped one serves both.
// Both are prepared while both are drawn, as a picture not drawn has no sizes to read.
export const [passesPicture, groupedPicture] = (() => {
  const prepared = [...view.querySelectorAll(":scope > svg")].map(preparedPicture);
  return [prepared[0], prepared.at(-1)];
})();
// The components' colours, from the grouped picture's boxes, which each found component takes.
const { boxColours } = groupedPicture;

// The parts of the picture shown.
export let svg, vertexNodes, wholeBox;
let boxes, boxLabels, edgeElements, idTexts, labels, outlines, fills;
let graphGroup, locator, pictureMarks;
function takeParts(picture) {
  ({ svg, vertexNodes, boxes, boxLabels, edgeElements, idTexts, labels, outlines, fills } =
    picture);
  ({ graphGroup, locator, wholeBox, marks: pictureMarks } = picture);
  for (const other of [passesPicture, groupedPicture])
    other.svg.style.display = other === picture ? "" : "none";
}
takeParts(passesPicture);

// Sized for the screen, or for a picture of its own at one pixel a unit.
let ringedVertex = -1;
export function placeLocator(vertex, pixelsPerGroupUnit = graphGroup.getScreenCTM()?.a || 1) {
  ringedVertex = vertex;
  const shape = vertex >= 0 ? outlines[vertex]?.[0] : null;
  locator.classList.toggle("shown", Boolean(shape));
  if (!shape) return;
  const middle = middleOf(shape);
  locator.setAttribute("cx", String(middle.x));
  locator.setAttribute("cy", String(middle.y));
  locator.setAttribute(
    "r",
    String(Math.max(middle.radius + 6, locatorLeastPixels / pixelsPerGroupUnit)),
  );
  locator.style.strokeWidth = String(locatorStrokePixels / pixelsPerGroupUnit);
}

// The transcript's lines, numbered by the page rather than by the list, so that hiding the lines
// to come lays out no counters.
export const linesList = document.getElementById("lines");
export const lineItems = run.lines.map((text, i) => {
  const item = document.createElement("li");
  const number = document.createElement("span");
  number.className = "number";
  number.textContent = `${i + 1}.`;
  item.append(number, text);
  item.classList.add("to-come");
  return item;
});
linesList.append(...lineItems);
const codeLines = new Map(
  [...document.querySelectorAll("#code li")].map((item) => [item.dataset.line, item]),
);

// The lists of both passes, each written as the printout writes it ("3-> 4, 5,"), one row a
// vertex, a cell a span; made once, so that a step only moves the marks on them.
function listRows(pass, into) {
  return listsOf[pass].lists.map((cells, v) => {
    const row = document.createElement("li");
    const owner = document.createElement("span");
    owner.className = "owner";
    owner.textContent = `${v}->`;
    row.append(owner);
    const spans = cells.map(({ target }) => {
      const cell = document.createElement("span");
      cell.className = "cell";
      cell.textContent = `${target},`;
      return cell;
    });
    row.append(...spans.flatMap((cell) => [" ", cell]));
    into.append(row);
    return { row, cells: spans };
  });
}
const listsPanels = {
  1: document.getElementById("reversed-lists"),
  2: document.getElementById("entered-lists"),
};
const listRowsOf = { 1: listRows(1, listsPanels[1]), 2: listRows(2, listsPanels[2]) };

// ---- Which part of the picture is in view: geometry only, kept apart from what moves it ----

const fontSizeOf = (text, otherwise) =>
  text ? parseFloat(getComputedStyle(text).fontSize) || otherwise : otherwise;
const idFontSize = fontSizeOf(idTexts.find(Boolean), 14);
const timesFontSize = fontSizeOf(labels.find(Boolean), 12);

export let shownBox = { ...wholeBox };

// The view's size on screen, measured when the window or the text size changes and not at a
// step, where a measure would make the browser lay the picture out first.
let viewPixels = { width: 1, height: 1 };
export function measureView() {
  viewPixels = { width: view.clientWidth || 1, height: view.clientHeight || 1 };
  const fitted = fittedBox();
  svg.setAttribute("viewBox", `${fitted.x} ${fitted.y} ${fitted.width} ${fitted.height}`);
}
const viewSize = () => viewPixels;
// The whole picture in a box of the view's own shape, so that every box shown scales alike in
// both directions.
export function fittedBox() {
  const { width, height } = viewSize();
  const scale = Math.min(width / wholeBox.width, height / wholeBox.height);
  const [w, h] = [width / scale, height / scale];
  return {
    x: wholeBox.x - (w - wholeBox.width) / 2,
    y: wholeBox.y - (h - wholeBox.height) / 2,
    width: w,
    height: h,
  };
}
export const pixelsPerUnit = () => viewSize().width / shownBox.width;
export const fittedScale = () => viewSize().width / fittedBox().width;
// The scale at which the ids and d/f are drawn at the legible sizes.
const legibleScale = Math.max(legiblePixels.id / idFontSize, legiblePixels.times / timesFontSize);
// The view's size at normal text, measured with large text off for a moment where it is on.
function normalViewPixels() {
  const isLarge = document.body.classList.contains("large-text");
  document.body.classList.remove("large-text");
  const pixels = { width: view.clientWidth || 1, height: view.clientHeight || 1 };
  document.body.classList.toggle("large-text", isLarge);
  return pixels;
}
// The scale the page shows the picture at unless the reader zooms: the whole picture where its
// text can be read there, or the scale where it can; large text shows that scale of the normal
// page larger by its factor, so that the picture grows with the words.
export function readableScale(isLarge) {
  const normal = normalViewPixels();
  const fittedAtNormal = Math.min(normal.width / wholeBox.width, normal.height / wholeBox.height);
  return (isLarge ? largeTextFactor : 1) * Math.max(fittedAtNormal, legibleScale);
}
export const showsWhole = () => pixelsPerUnit() <= fittedScale() * 1.001;

// The box of the view's shape at `scale` pixels a unit, centred on a point of the picture.
export function boxAt(centre, scale) {
  const { width, height } = viewSize();
  const least = fittedScale();
  const most = least * deepestZoom;
  const s = Math.min(most, Math.max(least, scale));
  if (s === least) return fittedBox();
  return {
    x: centre.x - width / s / 2,
    y: centre.y - height / s / 2,
    width: width / s,
    height: height / s,
  };
}
export const centreOfBox = (box) => ({ x: box.x + box.width / 2, y: box.y + box.height / 2 });

// The picture keeps the fitted box as its viewBox, and a box is shown by a transform of the
// picture as a whole: a new viewBox would make the browser lay out every mark of the picture
// again, 40 ms a step at a thousand vertices, where a transform only paints.
export function showBox(box) {
  shownBox = { ...box };
  const fitted = fittedBox();
  const scale = fitted.width / box.width;
  const pixels = (viewPixels.width / fitted.width) * scale;
  svg.style.transform = `translate(${(fitted.x - box.x) * pixels}px, ${(fitted.y - box.y) * pixels}px) scale(${scale})`;
  drawOverview();
}

// A point of the window, in the picture's own units.
export function pictureAt(clientX, clientY) {
  const point = svg.createSVGPoint();
  point.x = clientX;
  point.y = clientY;
  return point.matrixTransform(svg.getScreenCTM().inverse());
}
export function centreOf(vertex) {
  const box = vertexNodes[vertex]?.getBoundingClientRect();
  return box ? pictureAt(box.x + box.width / 2, box.y + box.height / 2) : null;
}
// Whether a vertex stands wholly inside the view, a margin clear of its edges.
export function isWellInView(vertex) {
  const node = vertexNodes[vertex].getBoundingClientRect();
  const rect = view.getBoundingClientRect();
  const margin = Math.min(rect.width, rect.height) / 8;
  return (
    node.left >= rect.left + margin &&
    node.right <= rect.right - margin &&
    node.top >= rect.top + margin &&
    node.bottom <= rect.bottom - margin
  );
}
// Scales the view by `factor` about a point of the picture, which stays where it is.
export function zoomedBox(factor, about) {
  const scale = pixelsPerUnit() * factor;
  const ratio = pixelsPerUnit() / scale;
  const centre = centreOfBox(shownBox);
  return boxAt(
    { x: about.x - (about.x - centre.x) * ratio, y: about.y - (about.y - centre.y) * ratio },
    scale,
  );
}

// ---- The overview: the whole picture, small, with the part in view framed ----

export const overview = document.getElementById("overview");
const overviewImage = overview.querySelector("img");
const overviewFrame = document.getElementById("overview-frame");
const overviewCurrent = document.getElementById("overview-current");
// The vertices and edges alone, in grey, drawn once as an image: no box or label that would
// tell the components before the second pass finds them, and nothing to repaint at a step.
function overviewPicture() {
  const transform = graphGroup.getAttribute("transform") ?? "";
  const paths = edgeElements
    .map((edge) => edge?.querySelector("path")?.getAttribute("d"))
    .filter(Boolean)
    .map((d) => `<path d="${d}"/>`);
  const dots = outlines
    .filter((shapes) => shapes.length)
    .map((shapes) => {
      const { x, y, radius } = middleOf(shapes[0]);
      return `<circle cx="${x}" cy="${y}" r="${radius}"/>`;
    });
  return (
    `<svg xmlns="${svgNamespace}" viewBox="${wholeBox.x} ${wholeBox.y} ${wholeBox.width} ${wholeBox.height}">` +
    `<g transform="${transform}"><g fill="none" stroke="#8a8a8a" stroke-width="2">${paths.join("")}</g>` +
    `<g fill="#d4d4d4" stroke="#555555" stroke-width="2">${dots.join("")}</g></g></svg>`
  );
}
// The overview of the picture shown, made again when the report moves to the grouped one.
let overviewScale = 1;
let overviewPixels = { width: 0, height: 0 };
function makeOverview() {
  overviewScale = Math.min(
    overviewLargest.width / wholeBox.width,
    overviewLargest.height / wholeBox.height,
  );
  overviewPixels = {
    width: wholeBox.width * overviewScale,
    height: wholeBox.height * overviewScale,
  };
  overview.style.width = `${overviewPixels.width}px`;
  overview.style.height = `${overviewPixels.height}px`;
  if (overviewImage.src) URL.revokeObjectURL(overviewImage.src);
  overviewImage.src = URL.createObjectURL(new Blob([overviewPicture()], { type: "image/svg+xml" }));
}
makeOverview();
// A point of the picture, in the overview's pixels.
const onOverview = (point) => ({
  x: (point.x - wholeBox.x) * overviewScale,
  y: (point.y - wholeBox.y) * overviewScale,
});
function drawOverview() {
  overview.hidden = showsWhole();
  if (overview.hidden) return;
  // The frame is cut to the overview's edges, where the view reaches past the picture's.
  const from = onOverview(shownBox);
  const to = onOverview({ x: shownBox.x + shownBox.width, y: shownBox.y + shownBox.height });
  const [left, top] = [Math.max(0, from.x), Math.max(0, from.y)];
  const [right, bottom] = [
    Math.min(overviewPixels.width, to.x),
    Math.min(overviewPixels.height, to.y),
  ];
  Object.assign(overviewFrame.style, {
    left: `${left}px`,
    top: `${top}px`,
    width: `${Math.max(0, right - left)}px`,
    height: `${Math.max(0, bottom - top)}px`,
  });
}
export function markOnOverview(vertex) {
  const centre = vertex >= 0 && !overview.hidden ? centreOf(vertex) : null;
  overviewCurrent.hidden = !centre;
  if (!centre) return;
  const at = onOverview(centre);
  Object.assign(overviewCurrent.style, { left: `${at.x}px`, top: `${at.y}px` });
}
// The point of the picture under a click on the overview.
export function overviewPoint(event) {
  const rect = overview.getBoundingClientRect();
  return {
    x: wholeBox.x + (event.clientX - rect.left) / overviewScale,
    y: wholeBox.y + (event.clientY - rect.top) / overviewScale,
  };
}

// ---- Drawing a moment: only what differs from what is shown is touched ----

const shownLists = { stack: [], path: [] };
// The lists shown: whose graph, how many cells of each list are looked at, the cell the step
// looks at and the current vertex's row.
const shownListMarks = {
  pass: 0,
  looked: { 1: new Int32Array(n), 2: new Int32Array(n) },
  cell: null,
  row: null,
};
export let shownLine = -1;
let shownCode = { line: null, loop: null };

const roots = new Set(events.filter((e) => e.kind === "popUnreached").map((e) => e.vertex));

// In the first pass a vertex is open while its search is, then finished; in the second, it is
// reached by the search under way, and takes its component's colour when that search is over.
function vertexLook(state, v, currentV) {
  const pass = state.pass;
  const classes = ["vertex"];
  if (pass === 1) {
    classes.push("pass1");
    if (state.d[v] > 0) classes.push("reached");
    if (state.f[v] > 0) classes.push("finished");
  }
  if (pass >= 2 && state.joined[v] >= 0)
    classes.push("pass2", state.isComplete(state.joined[v]) ? "joined" : "reached");
  if (state.open[v]) classes.push("open");
  if (v === currentV) classes.push("current");
  // A second-pass search starts at its pop, the step before its root is reached.
  if (roots.has(v) && pass >= 2 && (state.joined[v] >= 0 || v === currentV)) classes.push("root");
  return classes.join(" ");
}
const fillOf = (state, v) =>
  state.pass >= 2 && state.joined[v] >= 0 && state.isComplete(state.joined[v])
    ? boxColours[state.joined[v]]
    : "";
const timesOf = (state, v) =>
  state.d[v] > 0 ? `${state.d[v]}/${state.f[v] > 0 ? state.f[v] : ""}` : "";

function drawVertices(state, currentV) {
  for (let v = 0; v < n; v += 1) {
    const node = vertexNodes[v];
    if (!node) continue;
    const look = vertexLook(state, v, currentV);
    if (look !== pictureMarks.vertices[v])
      node.setAttribute("class", `node ${(pictureMarks.vertices[v] = look)}`);
    const fill = fillOf(state, v);
    if (fill !== pictureMarks.fills[v])
      for (const shape of fills[v]) shape.style.fill = pictureMarks.fills[v] = fill;
    const times = timesOf(state, v);
    if (labels[v] && times !== pictureMarks.labels[v])
      labels[v].textContent = pictureMarks.labels[v] = times;
  }
}

function drawEdges(state, currentEdge) {
  for (let e = 0; e < edgeCount; e += 1) {
    const kind = state.kindOf(e);
    const onPath = kind === tree && state.open[state.childOf(e)] === 1;
    const look = `${edgeKinds[kind]}${onPath ? " on-path" : ""}${e === currentEdge ? " current" : ""}`;
    if (look !== pictureMarks.edges[e] && edgeElements[e]) {
      edgeElements[e].setAttribute("class", `edge ${look}`);
      pictureMarks.edges[e] = look;
    }
  }
}

// A box, its label and its colour appear once its component is complete, not before.
function drawBoxes(state) {
  boxes.forEach((box, c) => {
    const lit = state.isComplete(c);
    if (lit === pictureMarks.lit[c]) return;
    pictureMarks.lit[c] = lit;
    box.classList.toggle("lit", lit);
    boxLabels[c]?.classList.toggle("lit", lit);
  });
}

// The vertices a reader has picked for an answer.
export function markPicked(vertices) {
  vertexNodes.forEach((node, v) => node?.classList.toggle("picked", vertices.has(v)));
}

export function drawPicture(state, event) {
  const isReversed = state.pass === 1;
  if (isReversed !== pictureMarks.reversed)
    svg.classList.toggle("reversed", (pictureMarks.reversed = isReversed));
  drawVertices(state, event && event.vertex >= 0 ? event.vertex : -1);
  drawEdges(state, event && event.edge >= 0 ? event.edge : -1);
  drawBoxes(state);
}

// The stack and the open searches each show every entry up to `panelEntries`; past that, the
// entries nearest the top, and how many more there are, where the others would stand.
const panelEntries = 12;
const same = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);
function entriesShown(vertices, topFirst) {
  const ordered = topFirst ? Array.from(vertices).reverse() : Array.from(vertices);
  if (ordered.length <= panelEntries) return ordered.map(String);
  const more = `${ordered.length - panelEntries + 1} more`;
  return topFirst
    ? [...ordered.slice(0, panelEntries - 1).map(String), more]
    : [more, ...ordered.slice(1 - panelEntries).map(String)];
}
function drawList(name, vertices, topFirst) {
  const entries = entriesShown(vertices, topFirst);
  if (same(entries, shownLists[name])) return;
  document.getElementById(name).replaceChildren(
    ...entries.map((text) => {
      const item = document.createElement("li");
      item.textContent = text;
      if (text.endsWith("more")) item.className = "more";
      return item;
    }),
  );
  shownLists[name] = entries;
}
export function drawPanels(state) {
  drawList("stack", state.stackShown(), true);
  drawList("path", state.pathShown(), false);
}

// The lists of the graph the pass walks: in each, the cells looked at told apart from those to
// come, the cell this step looks at marked, and the current vertex's row.
export function drawLists(state, event, currentV) {
  const pass = listsPassOf(state.pass, event);
  const marks = shownListMarks;
  if (pass !== marks.pass) {
    listsPanels[1].hidden = pass !== 1;
    listsPanels[2].hidden = pass !== 2;
    document.getElementById("lists-graph").textContent =
      pass === 1 ? "of the reversed graph, ascending" : "as entered, in the order typed";
    marks.pass = pass;
  }
  const rows = listRowsOf[pass];
  const shown = marks.looked[pass];
  for (let v = 0; v < n; v += 1) {
    const looked = state.looked[v];
    if (looked === shown[v]) continue;
    const cells = rows[v].cells;
    for (let i = Math.min(looked, shown[v]); i < Math.max(looked, shown[v]); i += 1)
      cells[i].classList.toggle("looked", i < looked);
    shown[v] = looked;
  }
  const owner = event ? ownerOf(event) : -1;
  const cell = owner >= 0 ? rows[owner].cells[listsOf[pass].cellOf[event.edge]] : null;
  if (cell !== marks.cell) {
    marks.cell?.classList.remove("current");
    cell?.classList.add("current");
    marks.cell = cell;
  }
  const row = currentV >= 0 ? rows[currentV].row : null;
  if (row !== marks.row) {
    marks.row?.classList.remove("current");
    row?.classList.add("current");
    marks.row = row;
  }
}
// The row the step is about in view: the current vertex's, or the one whose cell it looks at.
export const scrollToList = () =>
  scrollIntoPanel(
    shownListMarks.row ?? shownListMarks.cell?.parentElement ?? null,
    listsPanels[shownListMarks.pass],
  );

// The transcript as far as the moment has written it, its last line lit and wholly in view; the
// lines to come are shown only when the reader asks for the whole transcript.
export function drawTranscript(line) {
  if (line !== shownLine) {
    lineItems[shownLine]?.classList.remove("current");
    for (let i = Math.min(line, shownLine) + 1; i <= Math.max(line, shownLine); i += 1)
      lineItems[i].classList.toggle("to-come", i > line);
    lineItems[line]?.classList.add("current");
    shownLine = line;
  }
}
// Scrolls `panel` just enough that `item`, one of its lines, is wholly in view. Called once the
// step's words are in place, which may move the panel's edges.
function scrollIntoPanel(item, panel) {
  if (!item) {
    panel.scrollTop = 0;
    return;
  }
  const top = item.offsetTop;
  const bottom = top + item.offsetHeight;
  if (top < panel.scrollTop) panel.scrollTop = top;
  else if (bottom > panel.scrollTop + panel.clientHeight)
    panel.scrollTop = bottom - panel.clientHeight;
}
const codePanel = document.getElementById("code-panel");
export const scrollToLine = (item) => scrollIntoPanel(item, linesList);
// The pseudo-code scrolls only at presentation size, where it may not fit its panel.
export const scrollToCode = () => scrollIntoPanel(codeLines.get(shownCode.line), codePanel);

export function drawCode(event) {
  const code = codeLinesOf(event);
  if (code.line === shownCode.line && code.loop === shownCode.loop) return;
  codeLines.get(shownCode.line)?.classList.remove("current");
  codeLines.get(shownCode.loop)?.classList.remove("loop");
  codeLines.get(code.line)?.classList.add("current");
  codeLines.get(code.loop)?.classList.add("loop");
  shownCode = code;
}

// ---- What the pointer is on: an edge, with its two ends, or a vertex, with its edges ----

// The edges that leave or enter each vertex, by index.
const edgesAt = Array.from({ length: n }, () => []);
edges.forEach(([from, to], e) => {
  edgesAt[from].push(e);
  edgesAt[to].push(e);
});
// The parts lit, marked by an attribute of their own, since a step's drawing sets their classes.
let litParts = [];
function lightParts(parts) {
  for (const part of litParts) part.removeAttribute("data-lit");
  litParts = parts.filter(Boolean);
  for (const part of litParts) part.setAttribute("data-lit", "");
}
function lightUnder(target) {
  const edge = edgeElements.indexOf(target.closest?.("g.edge"));
  const vertex = vertexNodes.indexOf(target.closest?.("g.vertex"));
  if (edge >= 0) lightParts([edgeElements[edge], ...edges[edge].map((v) => vertexNodes[v])]);
  else if (vertex >= 0)
    lightParts([vertexNodes[vertex], ...edgesAt[vertex].map((e) => edgeElements[e])]);
  else lightParts([]);
}
view.addEventListener("pointerover", (event) => lightUnder(event.target));
view.addEventListener("pointerleave", () => lightParts([]));

// ---- The report's move from the passes' picture to the grouped one ----

// The move takes under a second; a reader whose system asks for less motion sees it at once.
const arrivalSeconds = 0.8;
const wantsLessMotion = () => matchMedia("(prefers-reduced-motion: reduce)").matches;

// Where each vertex of the picture shown stands on screen.
export const vertexPlaces = () => vertexNodes.map((node) => node?.getBoundingClientRect());
// Shows `picture` in place of the one shown, fitted to the view, with its own overview.
export function takePicture(picture) {
  takeParts(picture);
  measureView();
  makeOverview();
}
// Each vertex of the picture shown moves from `places`, where it stood in the other, to where
// this one draws it, while this picture's edges and boxes come in.
export function arriveFrom(places) {
  if (wantsLessMotion()) return;
  const scale = graphGroup.getScreenCTM()?.a || 1;
  const centre = (r) => [r.x + r.width / 2, r.y + r.height / 2];
  vertexNodes.forEach((node, v) => {
    if (!node || !places[v]) return;
    const [[fromX, fromY], [toX, toY]] = [centre(places[v]), centre(node.getBoundingClientRect())];
    node.style.transition = "none";
    node.style.transform = `translate(${(fromX - toX) / scale}px, ${(fromY - toY) / scale}px)`;
  });
  // The vertices are laid out where they start before the move is asked for.
  svg.getBoundingClientRect();
  svg.style.setProperty("--arrival", `${arrivalSeconds}s`);
  svg.classList.add("arriving");
  for (const node of vertexNodes) {
    if (!node) continue;
    node.style.transition = "";
    node.style.transform = "";
  }
  const arriving = svg;
  setTimeout(() => arriving.classList.remove("arriving"), arrivalSeconds * 1000);
}

// ---- A picture of the step, standalone, for notes and slides ----

// The properties by which the page's style marks a step; each is written into the copy as an
// attribute of its own, so that a viewer that ignores CSS draws the step as the page does.
const markedProperties = [
  "fill",
  "stroke",
  "stroke-width",
  "stroke-dasharray",
  "stroke-linecap",
  "font-size",
  "font-family",
  "font-weight",
];
// The caption's text size and the key's, in the picture's units, and the room about them.
const savedText = { caption: 14, key: 12, gap: 10, sample: 0.9 };
// Where the key's samples of a mark are seen on the picture: the mark is used by the step.
const markSeenBy = {
  current: ".vertex.current",
  open: ".vertex.open",
  finished: ".vertex.pass1.finished",
  joining: ".vertex.pass2.reached",
  root: ".vertex.root",
  component: "g.cluster.lit, .vertex.joined",
  "on-path": ".edge.tree.on-path",
  tree: ".edge.tree:not(.on-path)",
  back: ".edge.back",
  forward: ".edge.forward",
  cross: ".edge.cross",
};
const isMarkUsed = (mark) =>
  mark === "times"
    ? labels.some((label) => label?.textContent)
    : Boolean(svg.querySelector(markSeenBy[mark]));

// Whether an element draws nothing, by the style it is shown with: not displayed, hidden with
// nothing inside it shown, or a shape with neither fill nor stroke. A title, which names a part
// for a reader's pointer, is kept.
function drawsNothing(element, style) {
  if (element.localName === "title") return false;
  if (style.display === "none") return true;
  if (style.visibility === "hidden")
    return ![...element.querySelectorAll("*")].some(
      (e) => getComputedStyle(e).visibility === "visible",
    );
  return element instanceof SVGGeometryElement && style.fill === "none" && style.stroke === "none";
}
// A copy of `original` and all inside it, each element's marks written as its attributes and
// what draws nothing left out: the copy carries no style, and its classes only name its parts.
function markedCopy(original) {
  const copy = original.cloneNode(true);
  const originals = [original, ...original.querySelectorAll("*")];
  const copies = [copy, ...copy.querySelectorAll("*")];
  const left = [];
  originals.forEach((element, i) => {
    const style = getComputedStyle(element);
    if (drawsNothing(element, style)) return left.push(copies[i]);
    for (const name of markedProperties)
      copies[i].setAttribute(name, style.getPropertyValue(name).replace(/px/g, ""));
    copies[i].removeAttribute("style");
  });
  for (const element of left) element.remove();
  return copy;
}
// Text broken into lines of at most `width` units at `size`, at a letter's usual width.
function wrapped(text, width, size) {
  const most = Math.max(20, Math.floor(width / (0.55 * size)));
  const lines = [""];
  for (const word of text.split(/\s+/)) {
    const line = lines.at(-1);
    if (line && line.length + 1 + word.length > most) lines.push(word);
    else lines[lines.length - 1] = line ? `${line} ${word}` : word;
  }
  return lines;
}
// An element of the saved picture, with its attributes.
function svgElement(name, attributes) {
  const element = document.createElementNS(svgNamespace, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, String(value));
  return element;
}
function textAt(x, y, size, words) {
  const font = "Helvetica, Arial, sans-serif";
  const text = svgElement("text", {
    x,
    y,
    "font-size": size,
    "font-family": font,
    fill: "#1b1b1b",
  });
  text.textContent = words;
  return text;
}
function groupWithId(id) {
  return svgElement("g", { id });
}
// The step's words under the picture, broken into lines as wide as it; gives where they end.
function addCaption(into, caption, box) {
  const group = into.appendChild(groupWithId("caption"));
  let y = box.y + box.height + savedText.gap;
  for (const line of wrapped(caption, box.width, savedText.caption)) {
    y += savedText.caption * 1.3;
    group.appendChild(textAt(box.x, y, savedText.caption, line));
  }
  return y;
}
// Where items of the key go: side by side in rows as wide as `box`, from `top`.
function rowsIn(box, top) {
  const height = 24 * savedText.sample;
  let [x, y] = [box.x, top];
  const breakRow = () => {
    if (x > box.x) [x, y] = [box.x, y + height + 4];
  };
  return {
    height,
    breakRow,
    // The corner of an item `width` wide, on this row where it fits.
    place(width) {
      if (x + width > box.x + box.width) breakRow();
      const corner = { x, y };
      x += width + 18;
      return corner;
    },
    // Where the rows end: at `top` while nothing is placed.
    bottom: () => (x > box.x ? y + height : y - 4),
  };
}
// A sample of each mark the step uses with the key's words for it, then the found components'
// colours where the picture boxes none, from `top`; gives where they end.
function addKey(into, top, box) {
  const group = into.appendChild(groupWithId("key"));
  const rows = rowsIn(box, top);
  const letter = 0.55 * savedText.key;
  for (const item of document.querySelectorAll("#key li[data-mark]")) {
    if (getComputedStyle(item).display === "none" || !isMarkUsed(item.dataset.mark)) continue;
    const sample = item.querySelector("svg.sample");
    const sampleText = item.querySelector(".sample-text")?.textContent ?? "";
    const words = item.textContent.replace(sampleText, "").trim();
    const [, , w, h] = (sample?.getAttribute("viewBox") ?? "0 0 0 0").split(" ").map(Number);
    const sampleWidth = sample ? w * savedText.sample : letter * sampleText.length;
    const { x, y } = rows.place(sampleWidth + 6 + letter * words.length);
    const baseline = y + rows.height / 2 + savedText.key * 0.35;
    if (sample) {
      const down = y + (rows.height - h * savedText.sample) / 2;
      const transform = `translate(${x} ${down}) scale(${savedText.sample})`;
      const drawn = group.appendChild(svgElement("g", { transform }));
      for (const part of sample.children) drawn.appendChild(markedCopy(part));
    } else {
      group
        .appendChild(textAt(x, baseline, savedText.key, sampleText))
        .setAttribute("font-weight", "700");
    }
    group.appendChild(textAt(x + sampleWidth + 6, baseline, savedText.key, words));
  }
  rows.breakRow();
  addComponentKey(group, rows);
  return rows.bottom();
}
// Where the picture boxes no component, a swatch of each found one with its number and vertices.
function addComponentKey(group, rows) {
  if (svg.querySelector("g.cluster")) return;
  const joined = vertexNodes.flatMap((node, v) =>
    node?.classList.contains("joined") ? [componentOfVertex[v]] : [],
  );
  for (const c of [...new Set(joined)].sort((a, b) => a - b)) {
    const words = `component ${c}: ${membersOf[c].join(", ")}`;
    const side = rows.height;
    const { x, y } = rows.place(side + 6 + 0.55 * savedText.key * words.length);
    const swatch = { x, y: y + 2, width: side, height: side - 4, fill: boxColours[c] };
    group.appendChild(svgElement("rect", { ...swatch, stroke: "#000000" }));
    const baseline = y + side / 2 + savedText.key * 0.35;
    group.appendChild(textAt(x + side + 6, baseline, savedText.key, words));
  }
}
// The picture as shown now: every element's marks written into its attributes, the whole picture
// in view, the step's words as its title and its caption, the key of the marks it uses, and
// nothing that reaches outside it or that draws nothing.
export function stepPicture(caption) {
  placeLocator(ringedVertex, 1);
  const copy = markedCopy(svg);
  placeLocator(ringedVertex);
  for (const link of copy.querySelectorAll("a")) link.replaceWith(...link.childNodes);
  for (const element of copy.querySelectorAll("*")) {
    for (const attribute of [...element.attributes])
      if (/^(on|xlink:href|href)/i.test(attribute.name)) element.removeAttribute(attribute.name);
  }
  copy.setAttribute("xmlns", svgNamespace);
  const bottom = addKey(copy, addCaption(copy, caption, wholeBox) + savedText.gap, wholeBox);
  const height = bottom + savedText.gap - wholeBox.y;
  // The caption and the key stand on the picture's own white, whatever a viewer's background.
  const { x, y, width } = wholeBox;
  const page = svgElement("rect", { x, y, width, height, fill: "#ffffff" });
  copy.insertBefore(page, copy.firstChild);
  copy.setAttribute("viewBox", `${x} ${y} ${width} ${height}`);
  copy.setAttribute("width", `${width}pt`);
  copy.setAttribute("height", `${height}pt`);
  const heading = document.createElementNS(svgNamespace, "title");
  heading.textContent = caption;
  copy.insertBefore(heading, copy.firstChild);
  return `<?xml version="1.0" encoding="UTF-8"?>\n${new XMLSerializer().serializeToString(copy)}\n`;
}
