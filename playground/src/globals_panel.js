// The global code boxes: one per effect instance, in the order their code
// goes in front of the code. There is always at least one, as the
// translator runs only while an instance is loaded.
import { Editor } from "./editor.js";

export class GlobalsPanel {
  constructor(container, addButton, { onChange, onRun }) {
    this.container = container;
    this.onChange = onChange;
    this.onRun = onRun;
    this.boxes = [];
    addButton.addEventListener("click", () => {
      this.texts = [...this.texts, ""];
      this.onChange(this.texts);
      this.boxes.at(-1).editor.view.focus();
    });
  }

  get texts() {
    return this.boxes.map((box) => box.editor.text());
  }

  set texts(texts) {
    while (this.boxes.length > texts.length) this.boxes.pop().destroy();
    while (this.boxes.length < texts.length) this.boxes.push(this.makeBox(this.boxes.length));
    texts.forEach((text, index) => this.boxes[index].editor.setText(text));
    this.boxes.forEach((box) => (box.remove.disabled = this.boxes.length === 1));
  }

  // The name diagnostics give the box at `index`.
  static nameOf(index) {
    return `<global ${index + 1}>`;
  }

  makeBox(index) {
    const box = document.createElement("div");
    box.className = "global-box";
    box.dataset.testid = "global";
    const heading = document.createElement("div");
    heading.className = "box-heading";
    heading.textContent = `Instance ${index + 1} `;
    const remove = document.createElement("button");
    remove.type = "button";
    remove.textContent = "Remove";
    remove.title = "Remove this effect instance's global code";
    remove.addEventListener("click", () => {
      const texts = this.texts;
      texts.splice(this.boxes.indexOf(entry), 1);
      this.texts = texts;
      this.renumber();
      this.onChange(this.texts);
    });
    heading.append(remove);
    box.append(heading);
    this.container.append(box);
    const editor = new Editor(box, {
      label: `Global code of instance ${index + 1}`,
      onChange: () => this.onChange(this.texts),
      onRun: this.onRun,
    });
    const entry = {
      editor,
      remove,
      heading,
      destroy() {
        editor.destroy();
        box.remove();
      },
    };
    return entry;
  }

  renumber() {
    this.boxes.forEach((box, index) => {
      box.heading.firstChild.textContent = `Instance ${index + 1} `;
    });
  }

  editorFor(file) {
    const index = this.boxes.findIndex((_, at) => GlobalsPanel.nameOf(at) === file);
    return index < 0 ? null : this.boxes[index].editor;
  }
}
