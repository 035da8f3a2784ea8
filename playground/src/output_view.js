// The output as text in blocks of lines. The browser lays out only the
// blocks in view (content-visibility in style.css), so a large output costs
// little to show, while the element's text stays the whole output.
const linesPerBlock = 25;

export function showOutput(element, text) {
  const lines = text.split("\n");
  const blocks = [];
  for (let first = 0; first < lines.length; first += linesPerBlock) {
    const block = document.createElement("div");
    const last = first + linesPerBlock >= lines.length;
    block.textContent = lines.slice(first, first + linesPerBlock).join("\n") + (last ? "" : "\n");
    blocks.push(block);
  }
  element.replaceChildren(...blocks);
}
