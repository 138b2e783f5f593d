// ---- The view: the picture's marks and the panels, drawn from a moment's state ----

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
const zoomStep = 1.5;
const wheelStep = 1.25;
// The narrowest view, as a part of the whole picture's width: far past where one vertex fills the
// window, so that no picture is too large to reach its text, and short of numbers too small.
const deepestZoom = 400;
// The overview's largest size on screen: a corner of the picture's panel, which it never hides.
const overviewLargest = { width: 200, height: 140 };

const svg = document.querySelector("#picture svg");
const view = document.getElementById("view");
const svgNamespace = "http://www.w3.org/2000/svg";

// The picture's parts, found by the titles Graphviz gives them. The titles of the boxes and of
// their labels name components, which a reader hovering over them would see before the second
// pass has found them, so they go once read.
const titleOf = (group) => group.querySelector("title")?.textContent ?? "";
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
// shapes, the outer one shown once its search has started. Vertices are circles unless the user
// asked for another shape, which any of these draws.
const idTexts = vertexNodes.map((node) => node.querySelector("text"));
const labels = vertexNodes.map((node) => node.querySelectorAll("text")[1] ?? null);
const outlines = vertexNodes.map((node) => [...node.querySelectorAll("ellipse, polygon, path")]);
const middleOf = (shape) => {
  const box = shape.getBBox();
  return {
    x: box.x + box.width / 2,
    y: box.y + box.height / 2,
    radius: Math.max(box.width, box.height) / 2,
  };
};
// The outline Graphviz fills; a second one, round it, stays unfilled.
const fills = outlines.map((shapes) =>
  shapes.filter((shape) => shape.getAttribute("fill") !== "none"),
);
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

const graphGroup = svg.querySelector("g.graph") ?? svg;

// A ring round the current vertex, drawn with the picture's nodes, so that it is found at a
// glance however far the picture is zoomed out.
const locator = document.createElementNS(svgNamespace, "circle");
locator.setAttribute("class", "locator");
graphGroup.appendChild(locator);
function placeLocator(vertex) {
  const shape = vertex >= 0 ? outlines[vertex]?.[0] : null;
  locator.classList.toggle("shown", Boolean(shape));
  if (!shape) return;
  const middle = middleOf(shape);
  locator.setAttribute("cx", String(middle.x));
  locator.setAttribute("cy", String(middle.y));
  const pixelsPerGroupUnit = graphGroup.getScreenCTM()?.a || 1;
  locator.setAttribute(
    "r",
    String(Math.max(middle.radius + 6, locatorLeastPixels / pixelsPerGroupUnit)),
  );
  locator.style.strokeWidth = String(locatorStrokePixels / pixelsPerGroupUnit);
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

// The transcript's lines, numbered by the page rather than by the list, so that hiding the lines
// to come lays out no counters.
const linesList = document.getElementById("lines");
const lineItems = run.lines.map((text, i) => {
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

// ---- Which part of the picture is in view: geometry only, kept apart from what moves it ----

const fontSizeOf = (text, otherwise) =>
  text ? parseFloat(getComputedStyle(text).fontSize) || otherwise : otherwise;
const idFontSize = fontSizeOf(idTexts.find(Boolean), 14);
const timesFontSize = fontSizeOf(labels.find(Boolean), 12);

const whole = svg.viewBox.baseVal;
const wholeBox = { x: whole.x, y: whole.y, width: whole.width, height: whole.height };
svg.removeAttribute("width");
svg.removeAttribute("height");
svg.setAttribute("preserveAspectRatio", "xMidYMid meet");
let shownBox = { ...wholeBox };

// The view's size on screen, measured when the window or the text size changes and not at a
// step, where a measure would make the browser lay the picture out first.
let viewPixels = { width: 1, height: 1 };
function measureView() {
  viewPixels = { width: view.clientWidth || 1, height: view.clientHeight || 1 };
  const fitted = fittedBox();
  svg.setAttribute("viewBox", `${fitted.x} ${fitted.y} ${fitted.width} ${fitted.height}`);
}
const viewSize = () => viewPixels;
// The whole picture in a box of the view's own shape, so that every box shown scales alike in
// both directions.
function fittedBox() {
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
const pixelsPerUnit = () => viewSize().width / shownBox.width;
const fittedScale = () => viewSize().width / fittedBox().width;
// The scale at which the ids and d/f are drawn at the legible sizes, or larger for a projector.
const legibleScale = (isLarge) =>
  (isLarge ? largeTextFactor : 1) *
  Math.max(legiblePixels.id / idFontSize, legiblePixels.times / timesFontSize);
const showsWhole = () => pixelsPerUnit() <= fittedScale() * 1.001;

// The box of the view's shape at `scale` pixels a unit, centred on a point of the picture.
function boxAt(centre, scale) {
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
const centreOfBox = (box) => ({ x: box.x + box.width / 2, y: box.y + box.height / 2 });

// The picture keeps the fitted box as its viewBox, and a box is shown by a transform of the
// picture as a whole: a new viewBox would make the browser lay out every mark of the picture
// again, 40 ms a step at a thousand vertices, where a transform only paints.
function showBox(box) {
  shownBox = { ...box };
  const fitted = fittedBox();
  const scale = fitted.width / box.width;
  const pixels = (viewPixels.width / fitted.width) * scale;
  svg.style.transform = `translate(${(fitted.x - box.x) * pixels}px, ${(fitted.y - box.y) * pixels}px) scale(${scale})`;
  drawOverview();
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
// Whether a vertex stands wholly inside the view, a margin clear of its edges.
function isWellInView(vertex) {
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
function zoomedBox(factor, about) {
  const scale = pixelsPerUnit() * factor;
  const ratio = pixelsPerUnit() / scale;
  const centre = centreOfBox(shownBox);
  return boxAt(
    { x: about.x - (about.x - centre.x) * ratio, y: about.y - (about.y - centre.y) * ratio },
    scale,
  );
}

// ---- The overview: the whole picture, small, with the part in view framed ----

const overview = document.getElementById("overview");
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
const overviewScale = Math.min(
  overviewLargest.width / wholeBox.width,
  overviewLargest.height / wholeBox.height,
);
const overviewPixels = {
  width: wholeBox.width * overviewScale,
  height: wholeBox.height * overviewScale,
};
overview.style.width = `${overviewPixels.width}px`;
overview.style.height = `${overviewPixels.height}px`;
overviewImage.src = URL.createObjectURL(new Blob([overviewPicture()], { type: "image/svg+xml" }));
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
function markOnOverview(vertex) {
  const centre = vertex >= 0 && !overview.hidden ? centreOf(vertex) : null;
  overviewCurrent.hidden = !centre;
  if (!centre) return;
  const at = onOverview(centre);
  Object.assign(overviewCurrent.style, { left: `${at.x}px`, top: `${at.y}px` });
}
// The point of the picture under a click on the overview.
function overviewPoint(event) {
  const rect = overview.getBoundingClientRect();
  return {
    x: wholeBox.x + (event.clientX - rect.left) / overviewScale,
    y: wholeBox.y + (event.clientY - rect.top) / overviewScale,
  };
}

// ---- Drawing a moment: only what differs from what is shown is touched ----

const shownVertices = new Array(n).fill("");
const shownFills = new Array(n).fill("");
const shownLabels = new Array(n).fill(null);
const shownEdges = new Array(edgeCount).fill("");
const shownLit = [];
const shownLists = { stack: [], path: [] };
let shownReversed = null;
let shownLine = -1;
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
    if (look !== shownVertices[v]) node.setAttribute("class", `node ${(shownVertices[v] = look)}`);
    const fill = fillOf(state, v);
    if (fill !== shownFills[v])
      for (const shape of fills[v]) shape.style.fill = shownFills[v] = fill;
    const times = timesOf(state, v);
    if (labels[v] && times !== shownLabels[v]) labels[v].textContent = shownLabels[v] = times;
  }
}

function drawEdges(state, currentEdge) {
  for (let e = 0; e < edgeCount; e += 1) {
    const kind = state.kindOf(e);
    const onPath = kind === tree && state.open[state.childOf(e)] === 1;
    const look = `${edgeKinds[kind]}${onPath ? " on-path" : ""}${e === currentEdge ? " current" : ""}`;
    if (look !== shownEdges[e] && edgeElements[e]) {
      edgeElements[e].setAttribute("class", `edge ${look}`);
      shownEdges[e] = look;
    }
  }
}

// A box, its label and its colour appear once its component is complete, not before.
function drawBoxes(state) {
  boxes.forEach((box, c) => {
    const lit = state.isComplete(c);
    if (lit === shownLit[c]) return;
    shownLit[c] = lit;
    box.classList.toggle("lit", lit);
    boxLabels[c]?.classList.toggle("lit", lit);
  });
}

function drawPicture(state, event) {
  const isReversed = state.pass === 1;
  if (isReversed !== shownReversed) svg.classList.toggle("reversed", (shownReversed = isReversed));
  drawVertices(state, event && event.vertex >= 0 ? event.vertex : -1);
  drawEdges(state, event && event.edge >= 0 ? event.edge : -1);
  drawBoxes(state);
}

// A list of vertices shown with its first entry at the top, or its last; only the entries past
// what it and the one shown have in common are taken away and added.
function drawList(name, vertices, topFirst) {
  const list = document.getElementById(name);
  const shown = shownLists[name];
  let common = 0;
  while (common < shown.length && common < vertices.length && shown[common] === vertices[common])
    common += 1;
  for (let i = shown.length; i > common; i -= 1)
    (topFirst ? list.firstElementChild : list.lastElementChild).remove();
  for (let i = common; i < vertices.length; i += 1) {
    const item = document.createElement("li");
    item.textContent = vertices[i];
    if (topFirst) list.prepend(item);
    else list.append(item);
  }
  shownLists[name] = Array.from(vertices);
}

function drawPanels(state) {
  drawList("stack", state.stackShown(), true);
  drawList("path", state.pathShown(), false);
  // The stack shows its top, the open searches their innermost.
  document.getElementById("stack").scrollTop = 0;
  const path = document.getElementById("path");
  path.scrollTop = path.scrollHeight;
}

// The transcript as far as the moment has written it, its last line lit and wholly in view; the
// lines to come are shown only when the reader asks for the whole transcript.
function drawTranscript(line) {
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
const scrollToLine = (item) => scrollIntoPanel(item, linesList);
// The pseudo-code scrolls only at presentation size, where it may not fit its panel.
const scrollToCode = () => scrollIntoPanel(codeLines.get(shownCode.line), codePanel);

function drawCode(event) {
  const code = codeLinesOf(event);
  if (code.line === shownCode.line && code.loop === shownCode.loop) return;
  codeLines.get(shownCode.line)?.classList.remove("current");
  codeLines.get(shownCode.loop)?.classList.remove("loop");
  codeLines.get(code.line)?.classList.add("current");
  codeLines.get(code.loop)?.classList.add("loop");
  shownCode = code;
}

// ---- A picture of the step, standalone, for notes and slides ----

// The properties by which the page's style marks a step; each is written into the copy.
const markedProperties = [
  "fill",
  "stroke",
  "stroke-width",
  "stroke-dasharray",
  "stroke-linecap",
  "visibility",
  "display",
  "font-size",
  "font-family",
  "font-weight",
];
// The picture as shown now: every element's marks written into its own style, the whole picture
// in view, the step's words as its title, and nothing that reaches outside it.
function stepPicture(title) {
  const copy = svg.cloneNode(true);
  const originals = [svg, ...svg.querySelectorAll("*")];
  const copies = [copy, ...copy.querySelectorAll("*")];
  originals.forEach((original, i) => {
    const style = getComputedStyle(original);
    copies[i].setAttribute(
      "style",
      markedProperties.map((name) => `${name}:${style.getPropertyValue(name)}`).join(";"),
    );
  });
  for (const link of copy.querySelectorAll("a")) link.replaceWith(...link.childNodes);
  for (const element of copy.querySelectorAll("*")) {
    for (const attribute of [...element.attributes])
      if (/^(on|xlink:href|href)/i.test(attribute.name)) element.removeAttribute(attribute.name);
  }
  copy.setAttribute("xmlns", svgNamespace);
  copy.setAttribute("viewBox", `${wholeBox.x} ${wholeBox.y} ${wholeBox.width} ${wholeBox.height}`);
  copy.setAttribute("width", `${wholeBox.width}pt`);
  copy.setAttribute("height", `${wholeBox.height}pt`);
  const heading = document.createElementNS(svgNamespace, "title");
  heading.textContent = title;
  copy.insertBefore(heading, copy.firstChild);
  return `<?xml version="1.0" encoding="UTF-8"?>\n${new XMLSerializer().serializeToString(copy)}\n`;
}
