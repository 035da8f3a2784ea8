// One CodeMirror editor of the page: the code, a global code or a library
// file. It reports each change, runs the translation on Ctrl+Enter, and
// shows the diagnostics that point into it as squiggles.
import { defaultKeymap, history, historyKeymap, indentWithTab } from "@codemirror/commands";
import { defaultHighlightStyle, syntaxHighlighting } from "@codemirror/language";
import { setDiagnostics } from "@codemirror/lint";
import { EditorState } from "@codemirror/state";
import {
  drawSelection,
  EditorView,
  highlightActiveLine,
  highlightSpecialChars,
  keymap,
  lineNumbers,
} from "@codemirror/view";

import { characterEnd, offsetOfColumn } from "./columns.js";
import { extendedSyntax } from "./syntax.js";

export class Editor {
  // `onChange(text)` after each edit; `onRun()` on Ctrl+Enter.
  constructor(parent, { text = "", onChange, onRun, label }) {
    this.onChange = onChange;
    this.view = new EditorView({
      parent,
      state: EditorState.create({
        doc: text,
        extensions: [
          lineNumbers(),
          highlightSpecialChars(),
          history(),
          drawSelection(),
          highlightActiveLine(),
          extendedSyntax,
          syntaxHighlighting(defaultHighlightStyle),
          keymap.of([
            { key: "Mod-Enter", run: () => (onRun(), true) },
            ...defaultKeymap,
            ...historyKeymap,
            indentWithTab,
          ]),
          EditorView.contentAttributes.of({ "aria-label": label }),
          EditorView.updateListener.of((update) => {
            if (!update.docChanged) return;
            // Squiggles moved with the edit; the next ones are told afresh.
            if (this.shown !== "[]") this.shown = undefined;
            if (!this.replacing) this.onChange(this.text());
          }),
        ],
      }),
    });
  }

  text() {
    return this.view.state.doc.toString();
  }

  // Replaces the whole text without reporting it as an edit.
  setText(text) {
    if (text === this.text()) return;
    this.replacing = true;
    this.view.dispatch({ changes: { from: 0, to: this.view.state.doc.length, insert: text } });
    this.replacing = false;
  }

  // The offset of a line and byte column, both counted from 1 as the
  // translator counts them.
  offsetOf(line, column) {
    const doc = this.view.state.doc;
    const target = doc.line(Math.min(Math.max(line, 1), doc.lines));
    return target.from + offsetOfColumn(target.text, column);
  }

  // Squiggles at each diagnostic's place, one character wide. Telling the
  // editor costs a layout of the page, so only a change is told.
  showDiagnostics(diagnostics) {
    const doc = this.view.state.doc;
    const marks = diagnostics.map((diagnostic) => {
      const from = this.offsetOf(diagnostic.line, diagnostic.column);
      const line = doc.lineAt(from);
      const to = line.from + characterEnd(line.text, from - line.from);
      const text = `${diagnostic.message} [${diagnostic.option}]`;
      return {
        from,
        to,
        severity: diagnostic.severity,
        message: diagnostic.hint ? `${text}\n${diagnostic.hint}` : text,
      };
    });
    const shown = JSON.stringify(marks);
    if (shown === this.shown) return;
    this.shown = shown;
    this.view.dispatch(setDiagnostics(this.view.state, marks));
  }

  jumpTo(line, column) {
    const at = this.offsetOf(line, column);
    this.view.dispatch({ selection: { anchor: at }, scrollIntoView: true });
    this.view.focus();
  }

  destroy() {
    this.view.destroy();
  }
}
