// Starts the playground: the translator module, then the page with the
// state of the link it was opened with, else the last state kept in this
// browser, else the first example. Offers the translator to other tools as
// window.quorvane (see the README).
import examples from "playground-examples";

import { exampleState, Page } from "./page.js";
import { savedState, stateOfFragment } from "./state.js";
import { loadTranslator } from "./translator.js";
import { decode, encode } from "./windows1252.js";

async function start() {
  const translator = await loadTranslator();
  const linked = await stateOfFragment(location.hash);
  const page = new Page(translator, linked ?? savedState() ?? exampleState(examples, "demo.txt"), examples);
  addEventListener("hashchange", async () => {
    const state = await stateOfFragment(location.hash);
    if (state) page.load(state);
  });
  window.quorvane = {
    translate: (request) => translator.translate(request),
    encode,
    decode,
    warningNames: translator.warningNames.map((entry) => entry.name),
    state: () => structuredClone(page.state),
    load: (state) => page.load(state),
    refresh: () => page.translateNow(),
  };
  document.documentElement.dataset.ready = "true";
}

start().catch((error) => {
  document.getElementById("result-note").textContent = `The translator did not start: ${error}`;
  document.documentElement.dataset.ready = "failed";
});
