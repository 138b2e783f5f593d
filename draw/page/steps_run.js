// The run this page replays, read once from the data that scc-draw wrote into it, and its model.
import { modelOf } from "./steps_model.js";

export const model = modelOf(JSON.parse(document.getElementById("run").textContent));
