// The replay page's model, its words and its questions, under Node alone: the model's script is
// run as the page runs it, on a page that holds nothing but the run's data, which scc-draw wrote
// into a page of its own. Each case is a run whose moments the table names, with the words or
// the question expected there, worked out here by hand.
// Usage: node steps_model_test.mjs SCC SCC_DRAW MODEL_SCRIPT
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import assert from "node:assert/strict";
import vm from "node:vm";

const [scc, draw, modelScript] = process.argv.slice(2);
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
  const context = vm.createContext({ document: { getElementById: () => ({ textContent: data }) } });
  vm.runInContext(readFileSync(modelScript, "utf8"), context);
  // The page's own top-level names, as one script of the page would see them.
  return (name) => vm.runInContext(name, context);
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
