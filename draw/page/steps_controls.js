// ---- The controls: the step shown, the keys and buttons, the address ----

import { model } from "./steps_run.js";
import {
  zoomStep,
  wheelStep,
  view,
  passesPicture,
  groupedPicture,
  svg,
  vertexNodes,
  wholeBox,
  placeLocator,
  linesList,
  lineItems,
  shownBox,
  measureView,
  fittedBox,
  pixelsPerUnit,
  fittedScale,
  readableScale,
  showsWhole,
  boxAt,
  centreOfBox,
  showBox,
  pictureAt,
  centreOf,
  isWellInView,
  zoomedBox,
  overview,
  markOnOverview,
  overviewPoint,
  shownLine,
  markPicked,
  drawPicture,
  drawPanels,
  drawLists,
  scrollToList,
  drawTranscript,
  scrollToLine,
  scrollToCode,
  drawCode,
  vertexPlaces,
  takePicture,
  arriveFrom,
  stepPicture,
} from "./steps_view.js";

const {
  events,
  lastLineAt,
  levels,
  stepsOf,
  stateAt,
  eventAt,
  context,
  explain,
  answerWords,
  isAnswer,
  questionOf,
} = model;

// Play's speeds, in steps a second; the address names one as &speed=.
const speeds = [0.5, 1, 2, 4, 8];
const defaultSpeed = 1;
// A press that moves less than this many pixels is a click, not a pan.
const clickSlack = 4;

// All that the controls hold: the reader's settings, which the address names, and where the
// replay stands.
const replay = {
  settings: {
    level: "vertices",
    speed: speeds.indexOf(defaultSpeed),
    ask: false,
    large: false,
  },
  current: 0, // the step of the level shown
  player: null, // Play's timer, while it plays
  asking: null, // the question waiting for the reader's click, if any
  verdict: { text: "", look: "" }, // what the reader's last answer earned, shown with the step it led to
  score: { right: 0, asked: 0 },
  // Following keeps the current vertex in view at `followScale`, which starts at the scale where
  // text can be read; Fit and a pan stop it, Follow starts it again.
  following: false,
  followScale: 1,
  // The scrubber's marks: the second pass's start, and each second-pass search's start, shown
  // once the replay has come to it.
  searchMarks: [],
  marksUpTo: -1,
  // The vertices picked so far for a question answered by picking.
  picked: new Set(),
  hasOpened: false,
  // A press on the picture, until it is let go: a pan, or a click where it hardly moves.
  press: null,
};

const stepsShown = () => stepsOf[replay.settings.level];
const lastStep = () => stepsShown().length - 1;
const momentOf = (step) => stepsShown()[step];
function currentVertex() {
  const event = eventAt(momentOf(replay.current));
  return event && event.vertex >= 0 ? event.vertex : -1;
}

// ---- The view, moved by the controls ----

function setFollowing(on) {
  replay.following = on;
  document.getElementById("follow").setAttribute("aria-pressed", String(on));
}
// The view a page opens with: the whole picture where its text can be read there; otherwise
// the current search, followed at the scale where it can.
function defaultView() {
  measureView();
  replay.followScale = Math.max(fittedScale(), readableScale(replay.settings.large));
  setFollowing(replay.followScale > fittedScale() * 1.001);
  showBox(replay.following ? boxAt(centreOfBox(wholeBox), replay.followScale) : fittedBox());
}
function followCurrent() {
  const vertex = currentVertex();
  if (!replay.following || vertex < 0) return;
  const isAtScale = Math.abs(pixelsPerUnit() - replay.followScale) <= replay.followScale * 1e-6;
  if (!isAtScale || !isWellInView(vertex)) showBox(boxAt(centreOf(vertex), replay.followScale));
}
// The current vertex's ring, and its dot on the overview, where the view now has them.
function markCurrent() {
  placeLocator(currentVertex());
  markOnOverview(currentVertex());
}
// Shows a box of the picture by the reader's hand.
function moveView(box) {
  showBox(box);
  markCurrent();
}
function zoomBy(factor, about) {
  showBox(zoomedBox(factor, about));
  if (replay.following) replay.followScale = pixelsPerUnit();
  followCurrent();
  moveView(shownBox);
}
function zoomAboutCurrent(factor) {
  const vertex = currentVertex();
  zoomBy(factor, (vertex >= 0 && centreOf(vertex)) || centreOfBox(shownBox));
}
function fit() {
  setFollowing(false);
  moveView(fittedBox());
}
function toggleFollowing() {
  if (replay.following) return setFollowing(false);
  replay.followScale = Math.max(fittedScale(), readableScale(replay.settings.large));
  setFollowing(true);
  showBox(boxAt(centreOf(currentVertex()) ?? centreOfBox(shownBox), replay.followScale));
  draw();
}
function panTo(centre) {
  setFollowing(false);
  moveView(boxAt(centre, pixelsPerUnit()));
}

// ---- Drawing the step shown ----

const explanation = document.getElementById("explanation");
const scrubber = document.getElementById("scrubber");
const marks = document.getElementById("marks");

function markScrubber() {
  marks.replaceChildren();
  replay.searchMarks = [];
  replay.marksUpTo = -1;
  const steps = stepsShown();
  const at = (step) => `${(100 * step) / Math.max(1, steps.length - 1)}%`;
  steps.forEach((moment, step) => {
    const event = eventAt(moment);
    if (!event) return;
    const startsSearch =
      event.pass === 2 &&
      (event.kind === "popUnreached" || (replay.settings.level === "lines" && event.endsSearch));
    if (event.kind !== "secondPass" && !startsSearch) return;
    const mark = document.createElement("span");
    mark.className = event.kind === "secondPass" ? "pass-mark" : "search-mark to-come";
    mark.style.left = at(step);
    if (event.kind === "secondPass") mark.textContent = "second pass";
    else replay.searchMarks.push({ step, mark });
    marks.append(mark);
  });
  scrubber.max = String(steps.length);
}
function drawScrubber() {
  scrubber.value = String(replay.current + 1);
  const upTo = replay.searchMarks.filter(({ step }) => step <= replay.current).length - 1;
  for (let i = Math.min(upTo, replay.marksUpTo) + 1; i <= Math.max(upTo, replay.marksUpTo); i += 1)
    replay.searchMarks[i].mark.classList.toggle("to-come", i > upTo);
  replay.marksUpTo = upTo;
}

// The report shows the grouped picture, into which every vertex moves; the passes the other,
// which groups nothing. A followed view stays at its scale.
function showPictureOf(state) {
  const picture = state.pass === 3 ? groupedPicture : passesPicture;
  if (picture.svg === svg) return;
  const places = vertexPlaces();
  const wasWhole = showsWhole();
  takePicture(picture);
  showBox(wasWhole ? fittedBox() : boxAt(centreOfBox(wholeBox), replay.followScale));
  if (picture === groupedPicture) arriveFrom(places);
}

function draw() {
  const moment = momentOf(replay.current);
  const event = eventAt(moment);
  const state = stateAt(moment);
  showPictureOf(state);
  drawPicture(state, event);
  drawPanels(state);
  drawLists(state, event, currentVertex());
  drawTranscript(lastLineAt(moment));
  drawCode(event);
  document.getElementById("position").textContent =
    `step ${replay.current + 1} of ${stepsShown().length}`;
  document.getElementById("score").textContent = replay.settings.ask
    ? `${replay.score.right} of ${replay.score.asked} right`
    : "";
  document.getElementById("context").textContent = context(state, event);
  const words = replay.asking
    ? `${replay.asking.text} ${howToAnswer[replay.asking.by]}, or press → to see the answer.`
    : explain(state, event, eventsBefore(replay.current));
  explanation.textContent = replay.asking ? words : `${replay.verdict.text} ${words}`.trim();
  explanation.dataset.look = replay.asking ? "asking" : replay.verdict.look;
  document.body.toggleAttribute("data-asking", Boolean(replay.asking));
  showChoices();
  drawScrubber();
  scrollToLine(lineItems[shownLine]);
  scrollToList();
  if (replay.settings.large) scrollToCode();
  writeAddress();
  followCurrent();
  markCurrent();
}

function go(step, earned = { text: "", look: "" }) {
  replay.asking = null;
  replay.verdict = earned;
  replay.current = Math.max(0, Math.min(lastStep(), step));
  if (replay.current === lastStep()) pause();
  draw();
}

// Another level keeps the moment: the step of that level that takes the current event.
function showLevel(name) {
  replay.settings.level = name;
  document.body.dataset.detail = name;
  for (const button of document.querySelectorAll("button.detail"))
    button.setAttribute("aria-pressed", String(button.dataset.detail === name));
  markScrubber();
}
function chooseLevel(name) {
  const moment = momentOf(replay.current);
  showLevel(name);
  const step = stepsShown().findIndex((m) => m >= moment);
  go(step < 0 ? lastStep() : step);
}

// The controls and the page's look as the settings have them: asking, the text size, the speed.
function showSettings() {
  const speed = speeds[replay.settings.speed];
  document.body.classList.toggle("large-text", replay.settings.large);
  document.getElementById("ask").setAttribute("aria-pressed", String(replay.settings.ask));
  document.getElementById("large-text").setAttribute("aria-pressed", String(replay.settings.large));
  document.getElementById("speed").value = String(replay.settings.speed);
  document.getElementById("speed-shown").textContent = `${speed} step${speed === 1 ? "" : "s"}/s`;
}

// ---- Asking first ----

const howToAnswer = {
  vertex: "Click a vertex of the picture",
  edgeKind: "Choose its kind",
  members: "Click each in the picture, then Done",
};
function showChoices() {
  const by = replay.asking?.by;
  const choices = document.getElementById("choices");
  choices.hidden = by !== "edgeKind" && by !== "members";
  choices.querySelector(".kinds").hidden = by !== "edgeKind";
  document.getElementById("done").hidden = by !== "members";
  markPicked(by === "members" ? replay.picked : new Set());
}

// The events a step takes with it, before its own: those since the step before.
function eventsBefore(step) {
  if (step <= 0) return [];
  const from = momentOf(step - 1) + 1;
  return events.slice(from, Math.max(from, momentOf(step)));
}

// Forward one step; with asking on, a step that decides something waits for the reader to say
// what, and nothing of the step is drawn before the answer.
function stepForward() {
  if (replay.asking) return reveal();
  if (replay.current === lastStep()) return pause();
  const question = replay.settings.ask
    ? questionOf(
        eventAt(momentOf(replay.current + 1)),
        replay.settings.level,
        currentVertex(),
        eventsBefore(replay.current + 1),
      )
    : null;
  if (!question) return go(replay.current + 1);
  pause();
  replay.asking = question;
  replay.picked = new Set();
  draw();
}
function answer(given) {
  const question = replay.asking;
  const said = answerWords[question.by];
  replay.score.asked += 1;
  if (isAnswer(question, given)) {
    replay.score.right += 1;
    return go(replay.current + 1, { text: `✓ Right, ${said(given)}.`, look: "right" });
  }
  go(replay.current + 1, {
    text: `✗ Not ${said(given)} but ${said(question.answer)}: ${question.why}.`,
    look: "wrong",
  });
}
function reveal() {
  const question = replay.asking;
  go(replay.current + 1, {
    text: `The answer: ${answerWords[question.by](question.answer)}, as ${question.why}.`,
    look: "revealed",
  });
}
// A vertex clicked while a question waits: the answer, or one more of the vertices picked.
function clickedWhileAsking(vertex) {
  if (replay.asking.by === "vertex") return answer(vertex);
  if (replay.asking.by !== "members") return;
  if (replay.picked.has(vertex)) replay.picked.delete(vertex);
  else replay.picked.add(vertex);
  markPicked(replay.picked);
}
function setAsking(on) {
  replay.settings.ask = on;
  showSettings();
  go(replay.current);
}

// ---- Play ----

function pause() {
  clearInterval(replay.player);
  replay.player = null;
  document.getElementById("play").textContent = "Play";
}
function play() {
  clearInterval(replay.player);
  replay.player = setInterval(stepForward, 1000 / speeds[replay.settings.speed]);
  document.getElementById("play").textContent = "Pause";
}
function togglePlay() {
  if (replay.player) return pause();
  if (replay.current === lastStep()) go(0);
  play();
}
function setSpeed(index) {
  replay.settings.speed = index;
  showSettings();
  if (replay.player) play();
  writeAddress();
}

// ---- Presentation size, and the step's picture saved ----

function setLargeText(on) {
  replay.settings.large = on;
  showSettings();
  defaultView();
  draw();
}
function savePicture() {
  const title = `Step ${replay.current + 1} of ${stepsShown().length}, ${replay.settings.level} level: ${document.getElementById("context").textContent}. ${explanation.textContent}`;
  const url = URL.createObjectURL(new Blob([stepPicture(title)], { type: "image/svg+xml" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = `scc-step-${replay.current + 1}.svg`;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// ---- The address: #step=K&detail=L, then &speed=, &ask=1 and &text=large where set ----

function writeAddress() {
  const parts = [`step=${replay.current + 1}`, `detail=${replay.settings.level}`];
  if (speeds[replay.settings.speed] !== defaultSpeed)
    parts.push(`speed=${speeds[replay.settings.speed]}`);
  if (replay.settings.ask) parts.push("ask=1");
  if (replay.settings.large) parts.push("text=large");
  history.replaceState(null, "", `#${parts.join("&")}`);
}
function asked() {
  const fields = new URLSearchParams(location.hash.slice(1));
  const step = Number.parseInt(fields.get("step") ?? "1", 10);
  const speed = speeds.indexOf(Number(fields.get("speed") ?? defaultSpeed));
  return {
    step: Number.isFinite(step) ? step - 1 : 0,
    level: levels.includes(fields.get("detail")) ? fields.get("detail") : "vertices",
    speed: speed >= 0 ? speed : speeds.indexOf(defaultSpeed),
    ask: fields.get("ask") === "1",
    large: fields.get("text") === "large",
  };
}
function goAsked() {
  const wanted = asked();
  const isNewLook = wanted.large !== replay.settings.large;
  Object.assign(replay.settings, { speed: wanted.speed, ask: wanted.ask, large: wanted.large });
  showSettings();
  showLevel(wanted.level);
  if (isNewLook || !replay.hasOpened) defaultView();
  replay.hasOpened = true;
  go(wanted.step);
}

// ---- Keys, buttons and the pointer ----

const on = (id, type, handler) => document.getElementById(id).addEventListener(type, handler);
on("first", "click", () => go(0));
on("back", "click", () => go(replay.current - 1));
on("next", "click", stepForward);
on("last", "click", () => go(lastStep()));
on("play", "click", togglePlay);
on("zoom-in", "click", () => zoomAboutCurrent(zoomStep));
on("zoom-out", "click", () => zoomAboutCurrent(1 / zoomStep));
on("fit", "click", fit);
on("follow", "click", toggleFollowing);
on("ask", "click", () => setAsking(!replay.settings.ask));
on("large-text", "click", () => setLargeText(!replay.settings.large));
on("save", "click", savePicture);
on("speed", "input", (event) => setSpeed(Number(event.target.value)));
on("scrubber", "input", (event) => go(Number(event.target.value) - 1));
on("whole-transcript", "change", (event) => {
  linesList.classList.toggle("whole", event.target.checked);
  scrollToLine(lineItems[shownLine]);
});
on("overview", "click", (event) => panTo(overviewPoint(event)));
for (const button of document.querySelectorAll("button.detail"))
  button.addEventListener("click", () => chooseLevel(button.dataset.detail));
for (const button of document.querySelectorAll("#choices button[data-kind]"))
  button.addEventListener("click", () => replay.asking && answer(button.dataset.kind));
on("done", "click", () => replay.asking && answer([...replay.picked]));

document.addEventListener("keydown", (event) => {
  // A focused button takes Space and Enter itself, and a slider its arrows.
  if (event.target instanceof HTMLButtonElement && (event.key === " " || event.key === "Enter"))
    return;
  if (
    event.target instanceof HTMLInputElement &&
    event.target.type === "range" &&
    event.key.startsWith("Arrow")
  )
    return;
  const moves = {
    ArrowRight: stepForward,
    ArrowLeft: () => go(replay.current - 1),
    Home: () => go(0),
    End: () => go(lastStep()),
    " ": togglePlay,
    "+": () => zoomAboutCurrent(zoomStep),
    "=": () => zoomAboutCurrent(zoomStep),
    "-": () => zoomAboutCurrent(1 / zoomStep),
  };
  if (!(event.key in moves) || event.altKey || event.ctrlKey || event.metaKey) return;
  event.preventDefault();
  moves[event.key]();
});

view.addEventListener(
  "wheel",
  (event) => {
    event.preventDefault();
    zoomBy(event.deltaY < 0 ? wheelStep : 1 / wheelStep, pictureAt(event.clientX, event.clientY));
  },
  { passive: false },
);
// A drag pans the picture and stops the following; a press that hardly moves is a click, which
// answers a question with the vertex under it.
view.addEventListener("pointerdown", (event) => {
  replay.press = {
    x: event.clientX,
    y: event.clientY,
    from: pictureAt(event.clientX, event.clientY),
    isPan: false,
  };
  view.setPointerCapture(event.pointerId);
});
view.addEventListener("pointermove", (event) => {
  if (!replay.press) return;
  replay.press.isPan =
    replay.press.isPan ||
    Math.hypot(event.clientX - replay.press.x, event.clientY - replay.press.y) > clickSlack;
  if (!replay.press.isPan) return;
  const at = pictureAt(event.clientX, event.clientY);
  const centre = centreOfBox(shownBox);
  panTo({ x: centre.x - (at.x - replay.press.from.x), y: centre.y - (at.y - replay.press.from.y) });
});
view.addEventListener("pointerup", (event) => {
  const wasClick = replay.press && !replay.press.isPan;
  replay.press = null;
  if (!wasClick || !replay.asking) return;
  const node = document.elementFromPoint(event.clientX, event.clientY)?.closest("g.vertex");
  const vertex = node ? vertexNodes.indexOf(node) : -1;
  if (vertex >= 0) clickedWhileAsking(vertex);
});
// The view changes size with the window, and with the header's lines as its words wrap.
new ResizeObserver(() => {
  const wasWhole = showsWhole();
  const scale = replay.following ? replay.followScale : pixelsPerUnit();
  measureView();
  showBox(wasWhole ? fittedBox() : boxAt(centreOfBox(shownBox), scale));
  draw();
}).observe(view);
window.addEventListener("hashchange", () => {
  const wanted = asked();
  const isSame =
    wanted.step === replay.current &&
    wanted.level === replay.settings.level &&
    wanted.speed === replay.settings.speed &&
    wanted.ask === replay.settings.ask &&
    wanted.large === replay.settings.large;
  if (!isSame) goAsked();
});
goAsked();
