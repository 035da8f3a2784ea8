// Everything the page shows, as one plain object: kept in localStorage as
// it changes, and carried whole in the URL fragment of a share link,
// compressed in the browser (no server sees it).
import { modes } from "./translator.js";

const storageKey = "quorvane-playground";
const fragmentPrefix = "#z=";

// Texts have LF line ends here, as the editors hold them.
export function makeState(fields = {}) {
  const texts = (list) => (Array.isArray(list) ? list.map((text) => String(text ?? "")) : []);
  const globals = texts(fields.globals);
  return {
    code: String(fields.code ?? ""),
    // One box per effect instance; there is always at least one.
    globals: globals.length > 0 ? globals : [""],
    mode: modes.includes(fields.mode) ? fields.mode : "exec",
    transFirst: fields.transFirst === true,
    library: (Array.isArray(fields.library) ? fields.library : [])
      .filter((file) => file && typeof file.name === "string" && file.name !== "")
      .map((file) => ({ name: file.name, text: String(file.text ?? "") })),
    // Warning names silenced with -Wno-NAME, and -Werror.
    silenced: texts(fields.silenced),
    werror: fields.werror === true,
  };
}

async function transformed(bytes, stream) {
  const output = new Blob([bytes]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(output).arrayBuffer());
}

function toBase64Url(bytes) {
  let binary = "";
  for (let at = 0; at < bytes.length; at += 8192) {
    binary += String.fromCharCode(...bytes.subarray(at, at + 8192));
  }
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

function fromBase64Url(text) {
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  return Uint8Array.from(binary, (char) => char.charCodeAt(0));
}

// The fragment that carries `state`: its JSON, deflated.
export async function fragmentOf(state) {
  const json = new TextEncoder().encode(JSON.stringify(state));
  return fragmentPrefix + toBase64Url(await transformed(json, new CompressionStream("deflate-raw")));
}

// The state a fragment carries, or null when it carries none.
export async function stateOfFragment(fragment) {
  if (!fragment.startsWith(fragmentPrefix)) return null;
  try {
    const json = await transformed(
      fromBase64Url(fragment.slice(fragmentPrefix.length)),
      new DecompressionStream("deflate-raw"),
    );
    return makeState(JSON.parse(new TextDecoder().decode(json)));
  } catch {
    return null;
  }
}

export function savedState() {
  try {
    const saved = localStorage.getItem(storageKey);
    return saved ? makeState(JSON.parse(saved)) : null;
  } catch {
    return null;
  }
}

export function saveState(state) {
  try {
    localStorage.setItem(storageKey, JSON.stringify(state));
  } catch {
    // Storage may be full or switched off; the page works without it.
  }
}
