// What the page sends for what is typed: the host's edit boxes deliver
// CR LF line ends, so every LF that no CR precedes becomes CR LF, as the
// command-line tool does by default.
export function hostText(text) {
  return text.replace(/(?<!\r)\n/g, "\r\n");
}

// The same text with LF line ends, for reading and copying.
export function lfText(text) {
  return text.replace(/\r\n/g, "\n");
}
