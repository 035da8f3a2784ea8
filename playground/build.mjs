// Builds the playground page from the translator module (made by the
// playground CMake preset) and the page's sources in src/: one folder that
// opens from disk or from any static server, and the same page as one
// self-contained HTML file. Both load nothing from anywhere else: the
// module's WebAssembly travels inside the script. Prints the sizes, gzipped.
//
//   node build.mjs [--module DIR] [--out DIR]
//
// DIR defaults: the module in build/playground/playground, the folder
// build/playground/site, the single file build/playground/quorvane-playground.html.
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";

import * as esbuild from "esbuild";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "..");

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at >= 0 && process.argv[at + 1] ? path.resolve(process.argv[at + 1]) : fallback;
}
const moduleDir = option("--module", path.join(root, "build/playground/playground"));
const outDir = option("--out", path.join(root, "build/playground/site"));
const singleFile = path.join(path.dirname(outDir), "quorvane-playground.html");

// The files of examples/ as the page's examples menu offers them, decoded
// as the page decodes bytes (Windows-1252).
const examplesModule = {
  name: "playground-examples",
  setup(build) {
    build.onResolve({ filter: /^playground-examples$/ }, () => ({
      path: "examples",
      namespace: "playground-examples",
    }));
    build.onLoad({ filter: /.*/, namespace: "playground-examples" }, () => {
      const folder = path.join(root, "examples");
      const decoder = new TextDecoder("windows-1252");
      const examples = readdirSync(folder)
        .filter((name) => name.endsWith(".txt"))
        .sort()
        .map((name) => ({ name, text: decoder.decode(readFileSync(path.join(folder, name))) }));
      return { contents: `export default ${JSON.stringify(examples)};`, loader: "js" };
    });
  },
};

const bundle = await esbuild.build({
  entryPoints: [path.join(here, "src/main.js")],
  bundle: true,
  format: "iife",
  minify: true,
  target: ["chrome103", "firefox113", "safari16.4"],
  alias: {
    "quorvane-module": path.join(moduleDir, "quorvane.js"),
    "quorvane-wasm": path.join(moduleDir, "quorvane.wasm"),
  },
  loader: { ".wasm": "binary" },
  // The module's loader also runs under node, where it asks for these.
  external: ["fs", "path"],
  plugins: [examplesModule],
  write: false,
  logLevel: "warning",
});
const script = bundle.outputFiles[0].text;
const styles = readFileSync(path.join(here, "src/style.css"), "utf8");
const page = readFileSync(path.join(here, "src/index.html"), "utf8");

mkdirSync(outDir, { recursive: true });
const folderPage = page
  .replace("<!-- styles -->", '<link rel="stylesheet" href="playground.css">')
  .replace("<!-- script -->", '<script src="playground.js"></script>');
writeFileSync(path.join(outDir, "index.html"), folderPage);
writeFileSync(path.join(outDir, "playground.js"), script);
writeFileSync(path.join(outDir, "playground.css"), styles);

// Inline, a "</script" inside the script would end it early.
const inlineScript = script.replace(/<\/script/gi, "<\\/script");
const wholePage = page
  .replace("<!-- styles -->", () => `<style>\n${styles}</style>`)
  .replace("<!-- script -->", () => `<script>${inlineScript}</script>`);
writeFileSync(singleFile, wholePage);

const gzipped = (...files) => files.reduce((sum, file) => sum + gzipSync(readFileSync(file), { level: 9 }).length, 0);
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
const inOut = (name) => path.join(outDir, name);
console.log(`module (quorvane.wasm + quorvane.js), gzipped: ${kb(gzipped(path.join(moduleDir, "quorvane.wasm"), path.join(moduleDir, "quorvane.js")))}`);
console.log(`page folder ${outDir}, gzipped: ${kb(gzipped(inOut("index.html"), inOut("playground.js"), inOut("playground.css")))}`);
console.log(`single file ${singleFile}, gzipped: ${kb(gzipped(singleFile))}`);
