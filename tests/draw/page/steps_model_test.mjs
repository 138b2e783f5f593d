// The replay page's model, its words and its questions, under Node alone: the model's module
// takes the run's data as scc-draw wrote it into a page of its own. Each case is a run whose
// moments the table names, with the words or the question expected there, worked out here by
// hand.
// Usage: node steps_model_test.mjs SCC SCC_DRAW MODEL_MODULE
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { pathToFileURL } from "node:url";
import assert from "node:assert/strict";

const [scc, draw, modelModule] = process.argv.slice(2);
const { modelOf: modelOfRun } = await import(pathToFileURL(modelModule).href);
const work = mkdtempSync(join(tmpdir(), "scc-steps-model-"));
process.on("exit", () => rmSync(work, { recursive: true, force: true }));

// The model of a run typed in as `input`, as the page's script holds it.
function modelOf(input) {
  const transcript = spawnSync(scc, { input, encoding: "utf8" }).stdout;
  const path = join(work, "run.txt");
  writeFileSync(path, transcript);
  const page = spawnSync(draw, ["--steps", "-o", "-", path], {
    encoding: "utf8",
    maxBuffer: 1 << 26,
  }).stdout;
  const data = /<script type="application\/json" id="run">(.*?)<\/script>/s.exec(page)[1];
  const model = modelOfRun(JSON.parse(data));
  return (name) => model[name];
}
const momentOf = (model, test) => model("events").findIndex(test);
const wordsAt = (model, moment) =>
  model("explain")(model("stateAt")(moment), model("events")[moment], []);
const endOfSearch = (root) => (e) => e.kind === "finish" && e.pass === 2 && e.vertex === root;

// 0 leads into each of five cycles of two; its component, found last, has five edges leaving it.
const star =
  "11\n0 1\n0 3\n0 5\n0 7\n0 9\n1 2\n2 1\n3 4\n4 3\n5 6\n6 5\n7 8\n8 7\n9 10\n10 9\n-1 -1\n";
// One cycle: a single component, which no edge leaves.
const cycle = "3\n0 1\n1 2\n2 0\n-1 -1\n";

// The worked run: 0 1, 1 0 and 1 2.
const worked = "3\n0 1\n1 0\n1 2\n-1 -1\n";
// A chain, 0 → 1 → 2: three components, each of one vertex.
const chain = "3\n0 1\n1 2\n-1 -1\n";
const [tree, back, cross] = [1, 2, 4];

// At the second pass's start, and at the end. The first pass walks the reversed lists, ticking
// its clock at every reach and every finish; the second walks the lists as entered.
test("each pass leaves the clock, the stack, the edges' kinds and the components as worked out by hand", () => {
  const cases = [
    {
      what: "the worked run, whose reversed lists are 0: 1; 1: 0; 2: 1",
      input: worked,
      d: [1, 2, 5],
      f: [4, 3, 6],
      stack: [1, 0, 2],
      firstKinds: [back, tree, cross],
      joined: [1, 1, 0],
      secondKinds: [tree, back, cross],
    },
    {
      what: "a cycle, whose reversed lists are 0: 2; 1: 0; 2: 1",
      input: cycle,
      d: [1, 3, 2],
      f: [6, 4, 5],
      stack: [1, 2, 0],
      firstKinds: [back, tree, tree],
      joined: [0, 0, 0],
      secondKinds: [tree, tree, back],
    },
    {
      what: "a chain, whose reversed lists are 0: none; 1: 0; 2: 1",
      input: chain,
      d: [1, 3, 5],
      f: [2, 4, 6],
      stack: [0, 1, 2],
      firstKinds: [cross, cross],
      joined: [2, 1, 0],
      secondKinds: [cross, cross],
    },
  ];
  for (const { what, input, d, f, stack, firstKinds, joined, secondKinds } of cases) {
    const model = modelOf(input);
    const kinds = (state) => model("edges").map((_, e) => state.kindOf(e));
    const beforeSecond = momentOf(model, (e) => e.kind === "secondPass") - 1;
    const first = model("stateAt")(beforeSecond);
    assert.deepEqual([...first.d], d, what);
    assert.deepEqual([...first.f], f, what);
    assert.deepEqual([...first.stackShown()], stack, what);
    assert.deepEqual(kinds(first), firstKinds, what);
    const last = model("stateAt")(model("events").length - 1);
    assert.deepEqual([...last.joined], joined, what);
    assert.deepEqual(kinds(last), secondKinds, what);
    assert.equal(last.complete, Math.max(...joined) + 1, what);
  }
});

// Each level's steps, after the graph as entered, named by their events, for the worked run.
test("each level makes steps of the events it names, and the finer takes in the coarser", () => {
  const lines = ["reversal", "firstPass", "finish 1", "finish 0", "finish 2", "secondPass"];
  const secondLines = ["finish 2", "finish 0", "report"];
  const cases = {
    lines: [...lines, ...secondLines],
    vertices: [
      ...["reversal", "firstPass", "reach 0", "reach 1", "finish 1", "finish 0", "reach 2"],
      ...["finish 2", "secondPass", "popUnreached 2", "reach 2", "finish 2", "popUnreached 0"],
      ...["reach 0", "reach 1", "finish 1", "finish 0", "report"],
    ],
    edges: [
      ...["reversal", "firstPass", "reach 0", "reach 1", "passOver 1", "finish 1", "finish 0"],
      ...["startReached 1", "reach 2", "passOver 2", "finish 2", "secondPass", "popUnreached 2"],
      ...["reach 2", "finish 2", "popUnreached 0", "reach 0", "reach 1", "passOver 1"],
      ...["passOver 1", "finish 1", "finish 0", "popReached 1", "report"],
    ],
  };
  const model = modelOf(worked);
  const named = (e) => (e.vertex >= 0 ? `${e.kind} ${e.vertex}` : e.kind);
  for (const [level, expected] of Object.entries(cases)) {
    const steps = model("stepsOf")[level];
    assert.equal(steps[0], -1, level);
    assert.deepEqual(
      steps.slice(1).map((moment) => named(model("events")[moment])),
      expected,
      level,
    );
  }
  assert.deepEqual(model("levels"), Object.keys(cases));
});

test("the words at a component's end name the edges leaving it, or that none does", () => {
  const cases = [
    {
      input: star,
      root: 0,
      words:
        "It stayed inside: the 5 edges leaving it, 0 → 1 (into component 4), 0 → 3 (into component 3), 0 → 5 (into component 2) and 2 more, lead into components found already.",
    },
    {
      input: star,
      root: 9,
      words: "No edge leaves it, so the search had nowhere else to go.",
    },
    {
      input: "3\n0 1\n1 0\n1 2\n-1 -1\n",
      root: 0,
      words:
        "It stayed inside: the one edge leaving it, 1 → 2 (into component 0), leads into a component found already.",
    },
  ];
  for (const { input, root, words } of cases) {
    const model = modelOf(input);
    const said = wordsAt(model, momentOf(model, endOfSearch(root)));
    assert.ok(said.endsWith(words), `${said}\n  expected to end with\n${words}`);
  }
});

test("the report says every edge between two components leads to the lower number", () => {
  for (const [input, words] of [
    [star, "0 → 1 leads from component 5 into component 4."],
    [cycle, "No edge joins two components."],
  ]) {
    const model = modelOf(input);
    const said = wordsAt(
      model,
      momentOf(model, (e) => e.kind === "report"),
    );
    assert.ok(said.endsWith(words), said);
  }
});

test("the second pass's first words name the stack's top and why it cannot leave", () => {
  const model = modelOf(star);
  const said = wordsAt(
    model,
    momentOf(model, (e) => e.kind === "secondPass"),
  );
  // In the reversed graph 0's list is empty, so it finishes first; each cycle's search then
  // finishes its lower vertex last, 9 the last of all.
  assert.match(said, /Its first pop is the stack's top, 9, which finished last in the first pass/);
  assert.match(said, /the search from 9 cannot leave its component\.$/);
});

// The questions of the star's first steps at the vertex level: [moment's event, the vertex ringed
// before it, the question's beginning, its answer] (null where none is asked).
test("the questions ask what the step decides, and never what the ringed vertex answers", () => {
  const model = modelOf(star);
  const events = model("events");
  const ask = (test, ringed, level = "vertices") => {
    const moment = momentOf(model, test);
    return model("questionOf")(events[moment], level, ringed, []);
  };
  const cases = [
    [
      "a reach through a cell",
      (e) => e.kind === "reach" && e.edge >= 0,
      -1,
      "Which vertex does the search reach next?",
      null,
    ],
    [
      "the ringed vertex finishing",
      (e) => e.kind === "finish" && e.vertex === 10 && e.pass === 1,
      10,
      null,
    ],
    [
      "another vertex finishing",
      (e) => e.kind === "finish" && e.vertex === 10 && e.pass === 1,
      9,
      "Which vertex is pushed next?",
    ],
    ["an edge looked at, reached", (e) => e.kind === "passOver", 2, "The cell of"],
    [
      "a second-pass pop",
      (e) => e.kind === "popUnreached",
      3,
      "Which vertex does the second pass start its next search from?",
    ],
    [
      "a search's end",
      endOfSearch(9),
      10,
      "The search from 9 ends here: which vertices make its component?",
    ],
    ["the ringed vertex alone a component", endOfSearch(0), 0, null],
  ];
  for (const [what, moment, ringed, starts] of cases) {
    const question = ask(moment, ringed);
    if (starts === null) assert.equal(question, null, what);
    else assert.ok(question?.text.startsWith(starts), `${what}: ${question?.text}`);
  }
  // At the lines level a search's end takes its pop with it, and asks where the search starts.
  assert.match(ask(endOfSearch(9), 10, "lines").text, /start its next search/);
});

test("an answer is right only as the question has it, and the words say it back", () => {
  const model = modelOf(star);
  const isAnswer = model("isAnswer");
  const words = model("answerWords");
  const members = { by: "members", answer: [9, 10] };
  assert.ok(isAnswer(members, [10, 9]));
  assert.ok(!isAnswer(members, [9]));
  assert.ok(!isAnswer(members, [9, 10, 1]));
  assert.ok(isAnswer({ by: "edgeKind", answer: "cross" }, "cross"));
  assert.ok(!isAnswer({ by: "vertex", answer: 3 }, 4));
  assert.equal(words.members([10, 9]), "9 and 10");
  assert.equal(words.edgeKind("back"), "a back edge");
});
