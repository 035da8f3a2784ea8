// The library files that #include reads: a list to pick from, the picked
// file in an editor, and its name to rename it. Names are looked up as the
// host's file system looks them up (see wasm/library_files.h).
import { Editor } from "./editor.js";
import { decode } from "./windows1252.js";

// What a Windows file name may not hold, besides the separators.
const forbidden = /[<>:"|?*\u0000-\u001f]/;

// The name with "/" between its components, or a reason it cannot be one.
export function checkedName(name) {
  const components = name.split(/[\\/]/);
  if (name.trim() === "") return { error: "a file needs a name" };
  if (forbidden.test(name)) return { error: 'a file name holds none of < > : " | ? * and no control characters' };
  if (components.some((part) => part === "" || part === "." || part === "..")) {
    return { error: 'each part of the name between "/" is a name of its own' };
  }
  return { name: components.join("/") };
}

export class LibraryPanel {
  // `onShow()` after another file is shown, for its squiggles.
  constructor(elements, { onChange, onRun, onShow }) {
    this.elements = elements;
    this.onChange = onChange;
    this.onShow = onShow;
    this.files = [];
    this.selected = -1;
    this.editor = new Editor(elements.editor, {
      label: "Library file",
      onChange: (text) => {
        if (this.selected < 0) return;
        this.files[this.selected].text = text;
        this.onChange(this.files);
      },
      onRun,
    });
    elements.add.addEventListener("click", () => {
      let number = 1;
      while (this.files.some((file) => file.name === `file${number}.txt`)) number++;
      this.put({ name: `file${number}.txt`, text: "" });
      elements.name.focus();
      elements.name.select();
    });
    elements.remove.addEventListener("click", () => {
      if (this.selected < 0) return;
      this.files.splice(this.selected, 1);
      this.show(Math.min(this.selected, this.files.length - 1));
      this.onChange(this.files);
    });
    elements.name.addEventListener("change", () => this.rename(elements.name.value));
    elements.upload.addEventListener("change", async () => {
      for (const file of elements.upload.files) {
        this.put({ name: file.name, text: decode(new Uint8Array(await file.arrayBuffer())) });
      }
      elements.upload.value = "";
    });
  }

  setFiles(files) {
    const selectedName = this.files[this.selected]?.name;
    this.files = files.map((file) => ({ ...file }));
    const index = this.files.findIndex((file) => file.name === selectedName);
    this.show(index >= 0 ? index : this.files.length > 0 ? 0 : -1);
  }

  // Adds a file, or replaces the one of the same name, and shows it.
  put(file) {
    const index = this.files.findIndex((known) => known.name === file.name);
    if (index >= 0) this.files[index] = file;
    else this.files.push(file);
    this.show(index >= 0 ? index : this.files.length - 1);
    this.onChange(this.files);
  }

  rename(wanted) {
    const checked = checkedName(wanted);
    const taken = this.files.some((file, index) => index !== this.selected && file.name === checked.name);
    const error = checked.error ?? (taken ? `there is a file '${checked.name}' already` : "");
    this.elements.nameError.textContent = error;
    if (this.selected < 0) return;
    if (error) {
      this.elements.name.value = this.files[this.selected].name;
      return;
    }
    this.files[this.selected].name = checked.name;
    this.show(this.selected);
    this.onChange(this.files);
  }

  show(index) {
    this.selected = index;
    const { list, name, remove, editor } = this.elements;
    list.replaceChildren(
      ...this.files.map((file, at) => {
        const item = document.createElement("li");
        const button = document.createElement("button");
        button.type = "button";
        button.textContent = file.name;
        button.dataset.testid = "library-file";
        button.setAttribute("aria-pressed", String(at === index));
        button.addEventListener("click", () => this.show(at));
        item.append(button);
        return item;
      }),
    );
    const file = this.files[index];
    name.value = file?.name ?? "";
    name.disabled = remove.disabled = !file;
    editor.hidden = !file;
    this.editor.setText(file?.text ?? "");
    this.onShow();
  }

  // The editor showing `file` (a name as diagnostics give it), or null.
  editorFor(file) {
    const index = this.files.findIndex((known) => known.name === file);
    if (index < 0) return null;
    this.show(index);
    return this.editor;
  }
}
