// The translator in WebAssembly, called as the host calls it: bytes in,
// bytes out. A request and its result each cross into and out of the
// module as one buffer (see wasm/wire_format.h).
import createQuorvane from "quorvane-module";
import wasmBinary from "quorvane-wasm";

import { decode, encodeCounting } from "./windows1252.js";

export const modes = ["exec", "plus", "assign", "linear"];
const levels = ["warning", "error", "error"];

class RequestBytes {
  constructor() {
    this.parts = [];
    this.size = 0;
  }
  number(value) {
    const field = new Uint8Array(4);
    new DataView(field.buffer).setUint32(0, value, true);
    return this.add(field);
  }
  bytes(value) {
    this.number(value.length);
    return this.add(value);
  }
  add(part) {
    this.parts.push(part);
    this.size += part.length;
    return this;
  }
}

class ResultReader {
  constructor(bytes) {
    this.bytes = bytes;
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.length);
    this.at = 0;
  }
  number() {
    const value = this.view.getUint32(this.at, true);
    this.at += 4;
    return value;
  }
  text() {
    const size = this.number();
    const text = decode(this.bytes.subarray(this.at, this.at + size));
    this.at += size;
    return text;
  }
}

// Text as a string is sent as Windows-1252 bytes; bytes go as they are.
function bytesOf(content, counter) {
  if (content instanceof Uint8Array) return content;
  const { bytes, unmapped } = encodeCounting(String(content ?? ""));
  counter.unmapped += unmapped;
  return bytes;
}

function libraryEntries(library) {
  if (!library) return [];
  if (Array.isArray(library)) return library.map((file) => [file.name, file.bytes ?? file.text]);
  if (library instanceof Map) return [...library.entries()];
  return Object.entries(library);
}

// "-Wno-NAME" and "-Werror", as the command-line tool spells them.
function warningSwitches(warnings) {
  const silenced = [];
  let asErrors = false;
  for (const option of warnings ?? []) {
    if (option === "-Werror") asErrors = true;
    else if (typeof option === "string" && option.startsWith("-Wno-")) silenced.push(option.slice(5));
    else throw new Error(`unknown warning switch '${option}'; use -Wno-NAME or -Werror`);
  }
  return { silenced, asErrors };
}

export class Translator {
  constructor(module) {
    this.module = module;
    this.warningNames = this.call(() => module._quorvane_warning_names(), (reader) => {
      const names = [];
      for (let count = reader.number(); count > 0; count--) {
        names.push({ name: reader.text(), about: reader.text() });
      }
      return names;
    });
  }

  // The module's answer at `pointer` (its size, then its bytes), read and
  // released.
  call(produce, read) {
    const pointer = produce();
    if (pointer === 0) throw new Error("the translator ran out of memory");
    try {
      const size = this.module.HEAPU32[pointer >> 2];
      return read(new ResultReader(this.module.HEAPU8.subarray(pointer + 4, pointer + 4 + size)));
    } finally {
      this.module._quorvane_release(pointer);
    }
  }

  // The text the host would compile for `code`, with the diagnostics. See
  // the README for the fields.
  translate(options = {}) {
    const counter = { unmapped: 0 };
    const globals = options.globals ?? [""];
    const { silenced, asErrors } = warningSwitches(options.warnings);
    const flags = (options.transFirst ? 1 : 0) | (options.diagnose === false ? 0 : 2) | (asErrors ? 4 : 0);
    const request = new RequestBytes();
    request.bytes(bytesOf(options.mode ?? "exec", counter)).number(flags);
    request.bytes(bytesOf(options.code, counter)).bytes(bytesOf(options.codeName ?? "<code>", counter));
    request.number(globals.length);
    globals.forEach((global, index) => {
      const name = options.globalNames?.[index] ?? `<global ${index + 1}>`;
      request.bytes(bytesOf(global, counter)).bytes(bytesOf(name, counter));
    });
    const files = libraryEntries(options.library);
    request.number(files.length);
    for (const [name, content] of files) request.bytes(bytesOf(name, counter)).bytes(bytesOf(content, counter));
    request.number(silenced.length);
    for (const name of silenced) request.bytes(bytesOf(name, counter));

    const module = this.module;
    const pointer = module._malloc(Math.max(request.size, 1));
    if (pointer === 0) throw new Error("the translator ran out of memory");
    let at = pointer;
    for (const part of request.parts) {
      module.HEAPU8.set(part, at);
      at += part.length;
    }
    try {
      return this.call(
        () => module._quorvane_translate(pointer, request.size),
        (reader) => readResult(reader, counter.unmapped),
      );
    } finally {
      module._free(pointer);
    }
  }
}

function readResult(reader, unmapped) {
  if (reader.number() !== 0) throw new Error(reader.text());
  const text = reader.text();
  const flags = reader.number();
  const mode = reader.text();
  const diagnostics = [];
  for (let count = reader.number(); count > 0; count--) {
    const level = reader.number();
    const name = reader.text();
    diagnostics.push({
      severity: levels[level],
      name,
      option: level === 2 ? `-Werror=${name}` : `-W${name}`,
      file: reader.text(),
      line: reader.number(),
      column: reader.number(),
      message: reader.text(),
      hint: reader.text(),
    });
  }
  return {
    text,
    diagnostics,
    completed: (flags & 1) !== 0,
    leftUntranslated: (flags & 2) !== 0,
    transFirst: (flags & 4) !== 0,
    mode,
    unmapped,
  };
}

export async function loadTranslator() {
  return new Translator(await createQuorvane({ wasmBinary }));
}
