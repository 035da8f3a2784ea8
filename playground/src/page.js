// The page: the editors, the controls and the output, kept in step with one
// state object. Every change schedules a translation (debounced while
// typing); Ctrl+Enter translates at once.
import { renderDiagnostics } from "./diagnostics_list.js";
import { Editor } from "./editor.js";
import { GlobalsPanel } from "./globals_panel.js";
import { hostText, lfText } from "./host_text.js";
import { LibraryPanel } from "./library_panel.js";
import { showOutput } from "./output_view.js";
import { fragmentOf, makeState, saveState } from "./state.js";

const codeName = "<code>";
const typingPause = 150;

// The state an example opens with: its text as the code, and the other
// files of the examples folder as the library, as the command-line tool
// reads them beside it.
export function exampleState(examples, name) {
  const example = examples.find((file) => file.name === name) ?? examples[0];
  return makeState({
    code: example?.text ?? "",
    library: examples.filter((file) => file !== example),
  });
}

function element(id) {
  return document.getElementById(id);
}

// Writes a text only when it changes: each write costs the page a layout.
function showText(id, text) {
  const target = element(id);
  if (target.textContent !== text) target.textContent = text;
}

async function copied(text) {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    const area = Object.assign(document.createElement("textarea"), { value: text });
    document.body.append(area);
    area.select();
    const done = document.execCommand("copy");
    area.remove();
    return done;
  }
}

export class Page {
  constructor(translator, state, examples) {
    this.translator = translator;
    this.examples = examples;
    this.result = { text: "", diagnostics: [] };
    const onRun = () => this.translateNow();
    this.code = new Editor(element("code"), {
      label: "Code",
      onChange: (code) => this.edited({ code }),
      onRun,
    });
    this.globals = new GlobalsPanel(element("globals"), element("add-global"), {
      onChange: (globals) => this.edited({ globals }),
      onRun,
    });
    this.library = new LibraryPanel(
      {
        list: element("library-files"),
        editor: element("library-editor"),
        name: element("library-name"),
        nameError: element("library-name-error"),
        add: element("add-file"),
        remove: element("remove-file"),
        upload: element("upload-file"),
      },
      {
        onChange: (files) => this.edited({ library: files.map((file) => ({ ...file })) }),
        onRun,
        onShow: () => this.showSquiggles(),
      },
    );
    this.setUpControls();
    this.load(state);
  }

  setUpControls() {
    element("mode").addEventListener("change", (event) => this.edited({ mode: event.target.value }));
    element("transfirst").addEventListener("change", (event) =>
      this.edited({ transFirst: event.target.checked }),
    );
    element("werror").addEventListener("change", (event) => this.edited({ werror: event.target.checked }));
    element("warning-list").replaceChildren(
      ...this.translator.warningNames.map(({ name, about }) => {
        const label = document.createElement("label");
        const box = Object.assign(document.createElement("input"), { type: "checkbox", value: name });
        box.dataset.testid = "warning";
        box.addEventListener("change", () => {
          const silenced = [...document.querySelectorAll("#warning-list input")]
            .filter((input) => !input.checked)
            .map((input) => input.value);
          this.edited({ silenced });
        });
        const title = Object.assign(document.createElement("code"), { textContent: name });
        label.append(box, title, ` ${about}`);
        return label;
      }),
    );
    const menu = element("examples");
    menu.append(
      ...this.examples.map((example) =>
        Object.assign(document.createElement("option"), { value: example.name, textContent: example.name }),
      ),
    );
    menu.addEventListener("change", () => {
      if (menu.value) this.load(exampleState(this.examples, menu.value));
      menu.value = "";
    });
    // Ctrl+Enter anywhere on the page; the editors take it themselves.
    document.addEventListener("keydown", (event) => {
      if ((event.ctrlKey || event.metaKey) && event.key === "Enter" && !event.defaultPrevented) {
        this.translateNow();
      }
    });
    element("share").addEventListener("click", () => this.share());
    element("copy-crlf").addEventListener("click", () => this.copy(this.result.text));
    element("copy-lf").addEventListener("click", () => this.copy(lfText(this.result.text)));
  }

  // Shows `state` whole, as opening a link or an example does.
  load(state) {
    this.state = makeState(state);
    // A link from another version may name warnings this one lacks.
    const known = this.translator.warningNames.map((entry) => entry.name);
    this.state.silenced = this.state.silenced.filter((name) => known.includes(name));
    const { code, globals, mode, transFirst, library, silenced, werror } = this.state;
    this.code.setText(code);
    this.globals.texts = globals;
    this.library.setFiles(library);
    element("mode").value = mode;
    element("transfirst").checked = transFirst;
    element("werror").checked = werror;
    for (const box of document.querySelectorAll("#warning-list input")) {
      box.checked = !silenced.includes(box.value);
    }
    this.translateNow();
  }

  edited(fields) {
    Object.assign(this.state, fields);
    // A link's fragment no longer says what the page shows.
    if (location.hash) history.replaceState(null, "", location.pathname + location.search);
    clearTimeout(this.pending);
    this.pending = setTimeout(() => this.translateNow(), typingPause);
  }

  // What the translator is asked: the texts as the host's edit boxes give
  // them, and the switches as the command line spells them.
  request() {
    const { code, globals, mode, transFirst, library, silenced, werror } = this.state;
    return {
      code: hostText(code),
      codeName,
      globals: globals.map(hostText),
      globalNames: globals.map((_, index) => GlobalsPanel.nameOf(index)),
      mode,
      transFirst,
      library: library.map((file) => ({ name: file.name, text: hostText(file.text) })),
      warnings: [...silenced.map((name) => `-Wno-${name}`), ...(werror ? ["-Werror"] : [])],
      diagnose: true,
    };
  }

  // Translates now and shows the result; the milliseconds it took.
  translateNow() {
    clearTimeout(this.pending);
    const started = performance.now();
    try {
      this.result = this.translator.translate(this.request());
    } catch (error) {
      // Only memory the browser would not give: the page stays usable.
      this.result = { text: "", diagnostics: [], completed: false, failure: String(error) };
    }
    this.showResult();
    saveState(this.state);
    const elapsed = performance.now() - started;
    element("timing").textContent = `translated in ${elapsed.toFixed(1)} ms`;
    return elapsed;
  }

  showResult() {
    const { text, diagnostics, completed, leftUntranslated, mode, transFirst, unmapped } = this.result;
    showOutput(element("output"), lfText(text));
    const notes = [];
    if (this.result.failure) notes.push(this.result.failure);
    else if (leftUntranslated) notes.push("left untranslated (//$notrans)");
    else if (!completed) notes.push("the translation passed its bounds");
    else if (mode !== this.state.mode || transFirst !== this.state.transFirst) {
      notes.push(`comment codes set mode ${mode}${transFirst ? ", first level" : ""}`);
    }
    if (unmapped > 0) {
      notes.push(`${unmapped} character${unmapped === 1 ? "" : "s"} outside Windows-1252 sent as "?"`);
    }
    showText("result-note", notes.join("; "));
    const errors = diagnostics.filter((diagnostic) => diagnostic.severity === "error").length;
    showText(
      "diagnostic-count",
      diagnostics.length === 0 ? "none" : `${errors} error(s), ${diagnostics.length - errors} warning(s)`,
    );
    const listed = JSON.stringify(diagnostics);
    if (listed !== this.listed) {
      this.listed = listed;
      renderDiagnostics(element("diagnostics"), diagnostics, (diagnostic) => this.jump(diagnostic));
    }
    this.showSquiggles();
  }

  showSquiggles() {
    if (!this.result) return;
    const inFile = (file) => this.result.diagnostics.filter((diagnostic) => diagnostic.file === file);
    this.code.showDiagnostics(inFile(codeName));
    this.globals.boxes.forEach((box, index) => box.editor.showDiagnostics(inFile(GlobalsPanel.nameOf(index))));
    const shown = this.library.files[this.library.selected];
    this.library.editor.showDiagnostics(shown ? inFile(shown.name) : []);
  }

  jump(diagnostic) {
    const editor =
      diagnostic.file === codeName
        ? this.code
        : (this.globals.editorFor(diagnostic.file) ?? this.library.editorFor(diagnostic.file));
    editor?.jumpTo(diagnostic.line, diagnostic.column);
  }

  // Puts the whole state in the address as a link, and copies it.
  async share() {
    const fragment = await fragmentOf(this.state);
    history.replaceState(null, "", fragment);
    const link = element("share-link");
    link.value = location.href;
    link.hidden = false;
    link.select();
    element("share-note").textContent = (await copied(location.href)) ? "link copied" : "";
  }

  async copy(text) {
    element("copy-note").textContent = (await copied(text)) ? "copied" : "copy failed";
  }
}
