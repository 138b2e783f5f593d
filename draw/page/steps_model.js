// The replay's model: a run's events, in the program's order, the steps each level of detail
// makes of them, the state at any moment, and the words and questions of a step. It reads no
// page and draws nothing: the view draws a moment from its state, and the controls choose the
// moment. A level of detail is a choice of which events are steps. The state is one moment, the
// last event applied, and a moment is drawn from its state alone, so that going back is as easy
// as going forward and an address opens there.

// Checkpoints of the state are kept at least this many events apart, and further apart for a
// larger run, so that all of them together hold at most this many cells.
const fewestEventsBetweenCheckpoints = 32;
const mostCheckpointCells = 4e6;

// The model of `run`, the data that scc-draw writes into the page: its vertex count, edges,
// analysis lines and events.
export function modelOf(run) {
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
  // The lists each pass walks, cell by cell, each cell the edge of the graph as entered that it
  // stands for: the first pass walks the reversed graph, whose list of v holds the sources of v's
  // edges in ascending order, as the reversal builds them; the second the lists as entered, in the
  // order typed. `cellOf` is each edge's place in its list.
  function passLists(pass) {
    const lists = Array.from({ length: n }, () => []);
    const cellOf = new Int32Array(edgeCount);
    edges.forEach(([from, to], edge) => {
      const owner = pass === 1 ? to : from;
      cellOf[edge] = lists[owner].length;
      lists[owner].push({ target: pass === 1 ? from : to, edge });
    });
    return { lists, cellOf };
  }
  const listsOf = { 1: passLists(1), 2: passLists(2) };
  // Whose lists a moment shows: the reversed graph's (1) from its reversal through the first pass,
  // the graph's as entered (2) before and after.
  const listsPassOf = (pass, event) => (pass === 1 || event?.kind === "reversal" ? 1 : 2);
  const listsShownIn = (pass) => listsOf[listsPassOf(pass)];
  // The vertex whose list holds the cell an event looks at, or -1.
  const ownerOf = (event) => (event.edge < 0 ? -1 : edges[event.edge][event.pass === 1 ? 1 : 0]);
  const listWords = (pass, v) =>
    listsShownIn(pass)
      .lists[v].map((cell) => cell.target)
      .join(", ") || "empty";

  // Every vertex's component and every component's vertices, as the second pass finds them.
  const componentOfVertex = new Int32Array(n).fill(-1);
  for (const event of events)
    if (event.kind === "reach" && event.pass === 2)
      componentOfVertex[event.vertex] = event.component;
  const membersOf = [];
  componentOfVertex.forEach((c, v) => (membersOf[c] ??= []).push(v));
  // The edges leaving component c, in the order of the lists: each leads into a component found
  // before it, which is why the search that found c stayed inside it.
  const leavingEdges = (c) =>
    [...edges.keys()].filter(
      (e) => componentOfVertex[edges[e][0]] === c && componentOfVertex[edges[e][1]] !== c,
    );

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
    edges: (e) =>
      isStepAt.vertices(e) || ["passOver", "popReached", "startReached"].includes(e.kind),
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
      case "finish":
        if (event.pass === 2 && event.endsSearch) return { line: "component", loop: "secondLoop" };
        return { line: "finish", loop: null };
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
    looked: n,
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
  // component a vertex joins in the second pass; looked, the cells of each list the pass has looked
  // at, which are the first ones, as a search walks a list from its head.
  function apply(state, event) {
    const c = state.counts;
    const v = event.vertex;
    switch (event.kind) {
      case "firstPass":
        c[count.pass] = 1;
        break;
      case "secondPass":
        c[count.pass] = 2;
        state.looked.fill(0);
        break;
      case "report":
        c[count.pass] = 3;
        break;
      case "reach":
        if (state.pass === 1) state.d[v] = ++c[count.clock];
        else state.joined[v] = event.component;
        state.open[v] = 1;
        state.path[c[count.open]++] = v;
        if (event.edge >= 0) {
          state.kinds[state.kindAt(event.edge)] = tree;
          state.looked[ownerOf(event)] += 1;
        }
        break;
      case "passOver":
        state.kinds[state.kindAt(event.edge)] = event.edgeKind;
        state.looked[v] += 1;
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
  // copy.
  const working = new State();
  const spacing = Math.max(
    fewestEventsBetweenCheckpoints,
    Math.ceil((events.length * working.cells.length) / mostCheckpointCells),
  );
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
  const listed = (items) =>
    items.length < 2 ? items.join("") : `${items.slice(0, -1).join(", ")} and ${items.at(-1)}`;
  const isOrAre = (items) => (items.length === 1 ? "is" : "are");
  const edgeWords = {
    back: "a back edge: the search of its target is still open",
    forward: "a forward edge: its target was reached after its source, and its search is over",
    cross: "a cross edge: its target was reached before its source, and its search is over",
  };
  // The vertex a cell names, and the edge it stands for, as the pass walks it.
  const targetOf = (event) => edges[event.edge][event.pass === 1 ? 0 : 1];
  const arrow = (e) => `${edges[e][0]} → ${edges[e][1]}`;
  function walked(event) {
    const [from, to] = edges[event.edge];
    return event.pass === 1
      ? `${to} → ${from} (the edge ${from} → ${to} turned round)`
      : `${from} → ${to}`;
  }
  const componentsComplete = (k) => `${k} component${k === 1 ? "" : "s"} complete`;
  // Where more edges leave a component than a line can name, the first few and the count.
  const edgesNamed = 3;

  // Why the search reaches a vertex through a cell: the list it walks, and the cells before it.
  function whyReached(event) {
    const owner = ownerOf(event);
    const { lists, cellOf } = listsShownIn(event.pass);
    const before = lists[owner].slice(0, cellOf[event.edge]).map((cell) => cell.target);
    const list = `${owner}'s list is ${listWords(event.pass, owner)}`;
    if (!before.length) return `${list}: its first cell names ${event.vertex}, not yet reached`;
    return `${list}: ${listed(before)} ${isOrAre(before)} reached already, so ${event.vertex} is next`;
  }
  // Why the second pass starts a search at v: the stack, popped from its top.
  function whyStartsAt(v, passedOver) {
    if (!passedOver.length) return `the stack's top is ${v}, not yet reached`;
    return `the stack reads ${[...passedOver, v].join(", ")} from its top: ${listed(passedOver)} ${isOrAre(passedOver)} reached already, so ${v}`;
  }
  // Why the search that found component c stayed inside it: every edge leaving c leads into a
  // component found already, whose vertices are reached.
  function whyStayedInside(c) {
    const leaving = leavingEdges(c);
    if (!leaving.length) return "No edge leaves it, so the search had nowhere else to go.";
    const named = leaving
      .slice(0, edgesNamed)
      .map((e) => `${arrow(e)} (into component ${componentOfVertex[edges[e][1]]})`);
    const more = leaving.length - named.length;
    const which =
      leaving.length === 1
        ? `the one edge leaving it, ${named[0]}, leads`
        : `the ${leaving.length} edges leaving it, ${more ? `${named.join(", ")} and ${more} more` : listed(named)}, lead`;
    return `It stayed inside: ${which} into ${leaving.length === 1 ? "a component" : "components"} found already.`;
  }
  // Why the second pass's first search cannot leave its component, with the run's own vertex.
  function whyTheTopFirst(top) {
    return `Its first pop is the stack's top, ${top}, which finished last in the first pass: no edge of the reversed graph enters ${top}'s component from another, or that one would have finished later; so no edge of the graph as entered leaves it, and the search from ${top} cannot leave its component.`;
  }
  // The report's rule, with an edge of the run between two components where there is one.
  function whyNumberedSo() {
    const e = edges.findIndex(([from, to]) => componentOfVertex[from] !== componentOfVertex[to]);
    if (e < 0) return "No edge joins two components.";
    const [from, to] = edges[e].map((v) => componentOfVertex[v]);
    return `Every edge between two components leads to the lower number, as each search finds only components found before it: ${arrow(e)} leads from component ${from} into component ${to}.`;
  }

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
        return "The first pass searches the reversed graph from each vertex 0 to N-1 not yet reached. One clock times it: a tick at every reach and every finish. The stack it fills, in the order the vertices finish, decides where the second pass starts each search.";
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
        return `${whyReached(event)}. The tree edge ${walked(event)} leads there: the search descends, and ${v} is reached${place}.`;
      }
      case "passOver":
        return `The cell of ${v}'s list names ${targetOf(event)}, reached already: ${walked(event)} is ${edgeWords[edgeKinds[event.edgeKind]]}. It is passed over.`;
      case "finish": {
        if (event.pass === 1)
          return `${v}'s list is done: ${v} finishes at ${state.f[v]}: pushed, ${ordinal(state.counts[count.stacked])} on the stack.`;
        if (!event.endsSearch) return `${v}'s list is done.`;
        return words(
          `The search from ${event.root} is over: component ${event.component} is complete, with ${membersOf[event.component].join(", ")}. ${whyStayedInside(event.component)}`,
        );
      }
      case "secondPass": {
        const top = state.stackShown().at(-1);
        const start =
          "The second pass clears the first pass's marks and pops the stack, searching the graph as entered from each vertex not yet reached.";
        return top === undefined ? start : `${start} ${whyTheTopFirst(top)}`;
      }
      case "popUnreached":
        return words(
          `Popped ${v}, not yet reached: its phase-2 line, and a search from ${v}, whose vertices make the next component.`,
        );
      case "popReached":
        return `Popped ${v}, reached already by an earlier search of this pass: passed over.`;
      default:
        return words(`Every vertex has its component. ${whyNumberedSo()}`);
    }
  }

  // ---- Asking first: the question a step answers, its answer, and why ----

  // How a question is answered: a vertex clicked, an edge's kind chosen, or vertices picked, then
  // Done. `given` is the reader's answer, said back to them.
  const answerWords = {
    vertex: (given) => `${given}`,
    edgeKind: (given) => `a ${given} edge`,
    members: (given) => listed([...given].sort((a, b) => a - b)),
  };
  const isAnswer = (question, given) =>
    question.by === "members"
      ? given.length === question.answer.length && question.answer.every((v) => given.includes(v))
      : given === question.answer;

  // The question the step of `event` answers, where it asks the reader to think: never one whose
  // answer the page marks already, as the ringed vertex finishing, or the ringed vertex alone as a
  // component. `skipped` are the events a coarser level takes with the step. A second-pass search
  // is asked for at its pop, or at the lines level at its line's step, which takes the pop with it.
  function questionOf(event, level, ringed, skipped) {
    if (!event) return null;
    const ask = (text, answer, why, by = "vertex") => ({ text, answer, why, by });
    if (
      event.kind === "popUnreached" ||
      (level === "lines" && event.pass === 2 && event.endsSearch)
    ) {
      const v = event.kind === "popUnreached" ? event.vertex : event.root;
      const passedOver = skipped.filter((e) => e.kind === "popReached").map((e) => e.vertex);
      return ask(
        "Which vertex does the second pass start its next search from?",
        v,
        whyStartsAt(v, passedOver),
      );
    }
    const v = event.vertex;
    switch (event.kind) {
      case "reach":
        if (event.edge >= 0)
          return ask("Which vertex does the search reach next?", v, whyReached(event));
        if (event.pass !== 1) return null;
        return ask(
          "Which vertex does the first pass start its next search from?",
          v,
          `the first pass's loop goes from 0 to N-1, and ${v} is the lowest vertex not yet reached`,
        );
      case "passOver": {
        const kind = edgeKinds[event.edgeKind];
        return ask(
          `The cell of ${v}'s list names ${targetOf(event)}: what kind of edge is ${walked(event)}?`,
          kind,
          `${targetOf(event)} is reached already, and ${walked(event)} is ${edgeWords[kind]}`,
          "edgeKind",
        );
      }
      case "finish": {
        if (event.pass === 2 && event.endsSearch) {
          const members = membersOf[event.component];
          if (members.length === 1 && members[0] === ringed) return null;
          return ask(
            `The search from ${event.root} ends here: which vertices make its component?`,
            members,
            `the search from ${event.root} reached ${listed(members)}, and no vertex of a component found already`,
            "members",
          );
        }
        if (v === ringed) return null;
        return ask(
          event.pass === 1 ? "Which vertex is pushed next?" : "Which vertex finishes next?",
          v,
          `${v} is the innermost open search, and every cell of its list (${listWords(event.pass, v)}) names a vertex reached already`,
        );
      }
      default:
        return null;
    }
  }

  return {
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
  };
}
