// The list beside the output: each diagnostic as the command-line tool
// prints it, with its hint, and a click that jumps to its place.
export function renderDiagnostics(list, diagnostics, onJump) {
  list.replaceChildren(
    ...diagnostics.map((diagnostic) => {
      const item = document.createElement("li");
      item.className = diagnostic.severity;
      Object.assign(item.dataset, {
        testid: "diagnostic",
        file: diagnostic.file,
        line: diagnostic.line,
        column: diagnostic.column,
        name: diagnostic.name,
      });
      item.tabIndex = 0;
      item.title = "Show this place";
      const place = document.createElement("span");
      place.className = "place";
      place.textContent = `${diagnostic.file}:${diagnostic.line}:${diagnostic.column}:`;
      const severity = document.createElement("span");
      severity.className = "severity";
      severity.textContent = ` ${diagnostic.severity}: `;
      const option = document.createElement("span");
      option.className = "option";
      option.textContent = ` [${diagnostic.option}]`;
      item.append(place, severity, diagnostic.message, option);
      if (diagnostic.hint) {
        const hint = document.createElement("div");
        hint.className = "hint";
        hint.textContent = diagnostic.hint;
        item.append(hint);
      }
      item.addEventListener("click", () => onJump(diagnostic));
      item.addEventListener("keydown", (event) => {
        if (event.key === "Enter") onJump(diagnostic);
      });
      return item;
    }),
  );
}
