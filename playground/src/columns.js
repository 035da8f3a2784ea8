// The translator counts columns in bytes, and the page sends one byte per
// code point (see windows1252.js); the editor counts UTF-16 units. These
// convert between the two on one line of text.

// The end of the character that starts at `offset`.
export function characterEnd(lineText, offset) {
  if (offset >= lineText.length) return offset;
  const unit = lineText.charCodeAt(offset);
  const pair = unit >= 0xd800 && unit < 0xdc00 && offset + 1 < lineText.length;
  return offset + (pair ? 2 : 1);
}

// The offset in `lineText` of the byte column `column` (1-based), at most
// the end of the line.
export function offsetOfColumn(lineText, column) {
  let offset = 0;
  for (let byte = 1; byte < column && offset < lineText.length; byte++) {
    offset = characterEnd(lineText, offset);
  }
  return offset;
}
