// ---- The controls: the step shown, the keys and buttons, the address ----

// Play's speeds, in steps a second; the address names one as &speed=.
const speeds = [0.5, 1, 2, 4, 8];
const defaultSpeed = 1;
// A press that moves less than this many pixels is a click, not a pan.
const clickSlack = 4;

const settings = {
  level: "vertices",
  speed: speeds.indexOf(defaultSpeed),
  ask: false,
  large: false,
};
let current = 0; // the step of the level shown
let player = null;
let asking = null; // the question waiting for the reader's click, if any
let verdict = { text: "", look: "" }; // what the reader's last answer earned, shown with the step it led to
const score = { right: 0, asked: 0 };
// Following keeps the current vertex in view at `followScale`, which starts at the scale where
// text can be read; Fit and a pan stop it, Follow starts it again.
let following = false;
let followScale = 1;

const stepsShown = () => stepsOf[settings.level];
const lastStep = () => stepsShown().length - 1;
const momentOf = (step) => stepsShown()[step];
function currentVertex() {
  const event = eventAt(momentOf(current));
  return event && event.vertex >= 0 ? event.vertex : -1;
}

// ---- The view, moved by the controls ----

function setFollowing(on) {
  following = on;
  document.getElementById("follow").setAttribute("aria-pressed", String(on));
}
// The view a page opens with: the whole picture where its text can be read there; otherwise
// the current search, followed at the scale where it can.
function defaultView() {
  measureView();
  followScale = Math.max(fittedScale(), readableScale(settings.large));
  setFollowing(followScale > fittedScale() * 1.001);
  showBox(following ? boxAt(centreOfBox(wholeBox), followScale) : fittedBox());
}
function followCurrent() {
  const vertex = currentVertex();
  if (!following || vertex < 0) return;
  const isAtScale = Math.abs(pixelsPerUnit() - followScale) <= followScale * 1e-6;
  if (!isAtScale || !isWellInView(vertex)) showBox(boxAt(centreOf(vertex), followScale));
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
  if (following) followScale = pixelsPerUnit();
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
  if (following) return setFollowing(false);
  followScale = Math.max(fittedScale(), readableScale(settings.large));
  setFollowing(true);
  showBox(boxAt(centreOf(currentVertex()) ?? centreOfBox(shownBox), followScale));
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
// The scrubber's marks: the second pass's start, and each second-pass search's start, shown
// once the replay has come to it.
let searchMarks = [];
let marksUpTo = -1;

function markScrubber() {
  marks.replaceChildren();
  searchMarks = [];
  marksUpTo = -1;
  const steps = stepsShown();
  const at = (step) => `${(100 * step) / Math.max(1, steps.length - 1)}%`;
  steps.forEach((moment, step) => {
    const event = eventAt(moment);
    if (!event) return;
    const startsSearch =
      event.pass === 2 &&
      (event.kind === "popUnreached" || (settings.level === "lines" && event.endsSearch));
    if (event.kind !== "secondPass" && !startsSearch) return;
    const mark = document.createElement("span");
    mark.className = event.kind === "secondPass" ? "pass-mark" : "search-mark to-come";
    mark.style.left = at(step);
    if (event.kind === "secondPass") mark.textContent = "second pass";
    else searchMarks.push({ step, mark });
    marks.append(mark);
  });
  scrubber.max = String(steps.length);
}
function drawScrubber() {
  scrubber.value = String(current + 1);
  const upTo = searchMarks.filter(({ step }) => step <= current).length - 1;
  for (let i = Math.min(upTo, marksUpTo) + 1; i <= Math.max(upTo, marksUpTo); i += 1)
    searchMarks[i].mark.classList.toggle("to-come", i > upTo);
  marksUpTo = upTo;
}

// The report shows the grouped picture, into which every vertex moves; the passes the other,
// which groups nothing. A followed view stays at its scale.
function showPictureOf(state) {
  const picture = state.pass === 3 ? groupedPicture : passesPicture;
  if (picture.svg === svg) return;
  const places = vertexPlaces();
  const wasWhole = showsWhole();
  takePicture(picture);
  showBox(wasWhole ? fittedBox() : boxAt(centreOfBox(wholeBox), followScale));
  if (picture === groupedPicture) arriveFrom(places);
}

function draw() {
  const moment = momentOf(current);
  const event = eventAt(moment);
  const state = stateAt(moment);
  showPictureOf(state);
  drawPicture(state, event);
  drawPanels(state);
  drawLists(state, event, currentVertex());
  drawTranscript(lastLineAt(moment));
  drawCode(event);
  document.getElementById("position").textContent = `step ${current + 1} of ${stepsShown().length}`;
  document.getElementById("score").textContent = settings.ask
    ? `${score.right} of ${score.asked} right`
    : "";
  document.getElementById("context").textContent = context(state, event);
  const words = asking
    ? `${asking.text} ${howToAnswer[asking.by]}, or press → to see the answer.`
    : explain(state, event, eventsBefore(current));
  explanation.textContent = asking ? words : `${verdict.text} ${words}`.trim();
  explanation.dataset.look = asking ? "asking" : verdict.look;
  document.body.toggleAttribute("data-asking", Boolean(asking));
  showChoices();
  drawScrubber();
  scrollToLine(lineItems[shownLine]);
  scrollToList();
  if (settings.large) scrollToCode();
  writeAddress();
  followCurrent();
  markCurrent();
}

function go(step, earned = { text: "", look: "" }) {
  asking = null;
  verdict = earned;
  current = Math.max(0, Math.min(lastStep(), step));
  if (current === lastStep()) pause();
  draw();
}

// Another level keeps the moment: the step of that level that takes the current event.
function showLevel(name) {
  settings.level = name;
  document.body.dataset.detail = name;
  for (const button of document.querySelectorAll("button.detail"))
    button.setAttribute("aria-pressed", String(button.dataset.detail === name));
  markScrubber();
}
function chooseLevel(name) {
  const moment = momentOf(current);
  showLevel(name);
  const step = stepsShown().findIndex((m) => m >= moment);
  go(step < 0 ? lastStep() : step);
}

// The controls and the page's look as the settings have them: asking, the text size, the speed.
function showSettings() {
  const speed = speeds[settings.speed];
  document.body.classList.toggle("large-text", settings.large);
  document.getElementById("ask").setAttribute("aria-pressed", String(settings.ask));
  document.getElementById("large-text").setAttribute("aria-pressed", String(settings.large));
  document.getElementById("speed").value = String(settings.speed);
  document.getElementById("speed-shown").textContent = `${speed} step${speed === 1 ? "" : "s"}/s`;
}

// ---- Asking first ----

const howToAnswer = {
  vertex: "Click a vertex of the picture",
  edgeKind: "Choose its kind",
  members: "Click each in the picture, then Done",
};
// The vertices picked so far for a question answered by picking.
let picked = new Set();
function showChoices() {
  const by = asking?.by;
  const choices = document.getElementById("choices");
  choices.hidden = by !== "edgeKind" && by !== "members";
  choices.querySelector(".kinds").hidden = by !== "edgeKind";
  document.getElementById("done").hidden = by !== "members";
  markPicked(by === "members" ? picked : new Set());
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
  if (asking) return reveal();
  if (current === lastStep()) return pause();
  const question = settings.ask
    ? questionOf(
        eventAt(momentOf(current + 1)),
        settings.level,
        currentVertex(),
        eventsBefore(current + 1),
      )
    : null;
  if (!question) return go(current + 1);
  pause();
  asking = question;
  picked = new Set();
  draw();
}
function answer(given) {
  const question = asking;
  const said = answerWords[question.by];
  score.asked += 1;
  if (isAnswer(question, given)) {
    score.right += 1;
    return go(current + 1, { text: `✓ Right, ${said(given)}.`, look: "right" });
  }
  go(current + 1, {
    text: `✗ Not ${said(given)} but ${said(question.answer)}: ${question.why}.`,
    look: "wrong",
  });
}
function reveal() {
  const question = asking;
  go(current + 1, {
    text: `The answer: ${answerWords[question.by](question.answer)}, as ${question.why}.`,
    look: "revealed",
  });
}
// A vertex clicked while a question waits: the answer, or one more of the vertices picked.
function clickedWhileAsking(vertex) {
  if (asking.by === "vertex") return answer(vertex);
  if (asking.by !== "members") return;
  if (picked.has(vertex)) picked.delete(vertex);
  else picked.add(vertex);
  markPicked(picked);
}
function setAsking(on) {
  settings.ask = on;
  showSettings();
  go(current);
}

// ---- Play ----

function pause() {
  clearInterval(player);
  player = null;
  document.getElementById("play").textContent = "Play";
}
function play() {
  clearInterval(player);
  player = setInterval(stepForward, 1000 / speeds[settings.speed]);
  document.getElementById("play").textContent = "Pause";
}
function togglePlay() {
  if (player) return pause();
  if (current === lastStep()) go(0);
  play();
}
function setSpeed(index) {
  settings.speed = index;
  showSettings();
  if (player) play();
  writeAddress();
}

// ---- Presentation size, and the step's picture saved ----

function setLargeText(on) {
  settings.large = on;
  showSettings();
  defaultView();
  draw();
}
function savePicture() {
  const title = `Step ${current + 1} of ${stepsShown().length}, ${settings.level} level: ${document.getElementById("context").textContent}. ${explanation.textContent}`;
  const url = URL.createObjectURL(new Blob([stepPicture(title)], { type: "image/svg+xml" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = `scc-step-${current + 1}.svg`;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// ---- The address: #step=K&detail=L, then &speed=, &ask=1 and &text=large where set ----

function writeAddress() {
  const parts = [`step=${current + 1}`, `detail=${settings.level}`];
  if (speeds[settings.speed] !== defaultSpeed) parts.push(`speed=${speeds[settings.speed]}`);
  if (settings.ask) parts.push("ask=1");
  if (settings.large) parts.push("text=large");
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
let hasOpened = false;
function goAsked() {
  const wanted = asked();
  const isNewLook = wanted.large !== settings.large;
  Object.assign(settings, { speed: wanted.speed, ask: wanted.ask, large: wanted.large });
  showSettings();
  showLevel(wanted.level);
  if (isNewLook || !hasOpened) defaultView();
  hasOpened = true;
  go(wanted.step);
}

// ---- Keys, buttons and the pointer ----

const on = (id, type, handler) => document.getElementById(id).addEventListener(type, handler);
on("first", "click", () => go(0));
on("back", "click", () => go(current - 1));
on("next", "click", stepForward);
on("last", "click", () => go(lastStep()));
on("play", "click", togglePlay);
on("zoom-in", "click", () => zoomAboutCurrent(zoomStep));
on("zoom-out", "click", () => zoomAboutCurrent(1 / zoomStep));
on("fit", "click", fit);
on("follow", "click", toggleFollowing);
on("ask", "click", () => setAsking(!settings.ask));
on("large-text", "click", () => setLargeText(!settings.large));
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
  button.addEventListener("click", () => asking && answer(button.dataset.kind));
on("done", "click", () => asking && answer([...picked]));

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
    ArrowLeft: () => go(current - 1),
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
let press = null;
view.addEventListener("pointerdown", (event) => {
  press = {
    x: event.clientX,
    y: event.clientY,
    from: pictureAt(event.clientX, event.clientY),
    isPan: false,
  };
  view.setPointerCapture(event.pointerId);
});
view.addEventListener("pointermove", (event) => {
  if (!press) return;
  press.isPan =
    press.isPan || Math.hypot(event.clientX - press.x, event.clientY - press.y) > clickSlack;
  if (!press.isPan) return;
  const at = pictureAt(event.clientX, event.clientY);
  const centre = centreOfBox(shownBox);
  panTo({ x: centre.x - (at.x - press.from.x), y: centre.y - (at.y - press.from.y) });
});
view.addEventListener("pointerup", (event) => {
  const wasClick = press && !press.isPan;
  press = null;
  if (!wasClick || !asking) return;
  const node = document.elementFromPoint(event.clientX, event.clientY)?.closest("g.vertex");
  const vertex = node ? vertexNodes.indexOf(node) : -1;
  if (vertex >= 0) clickedWhileAsking(vertex);
});
// The view changes size with the window, and with the header's lines as its words wrap.
new ResizeObserver(() => {
  const wasWhole = showsWhole();
  const scale = following ? followScale : pixelsPerUnit();
  measureView();
  showBox(wasWhole ? fittedBox() : boxAt(centreOfBox(shownBox), scale));
  draw();
}).observe(view);
window.addEventListener("hashchange", () => {
  const wanted = asked();
  const isSame =
    wanted.step === current &&
    wanted.level === settings.level &&
    wanted.speed === settings.speed &&
    wanted.ask === settings.ask &&
    wanted.large === settings.large;
  if (!isSame) goAsked();
});
goAsked();
