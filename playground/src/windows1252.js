// Text as the host's edit boxes give it: one byte per character, in the
// Windows-1252 code page. Every byte has a character and back (the five
// bytes the code page leaves undefined map to the control characters of the
// same number, as Windows maps them), so any bytes survive a round trip
// through a string. A character the code page lacks becomes "?", one byte
// per code point, as an edit box hands such a character to the host.

// The bytes 0x80 to 0x9F; the rest are their own code points.
const high = [
  0x20ac, 0x81, 0x201a, 0x192, 0x201e, 0x2026, 0x2020, 0x2021, 0x2c6, 0x2030, 0x160, 0x2039, 0x152,
  0x8d, 0x17d, 0x8f, 0x90, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x2dc, 0x2122,
  0x161, 0x203a, 0x153, 0x9d, 0x17e, 0x178,
];

const toByte = new Map();
for (let byte = 0; byte < 256; byte++) {
  const code = byte >= 0x80 && byte < 0xa0 ? high[byte - 0x80] : byte;
  toByte.set(code, byte);
}

const questionMark = 0x3f;

// The bytes of `text`, and how many code points had no byte.
export function encodeCounting(text) {
  const bytes = new Uint8Array(text.length);
  let size = 0;
  let unmapped = 0;
  for (let at = 0; at < text.length; at++) {
    const unit = text.charCodeAt(at);
    if (unit < 0x80) {
      bytes[size++] = unit;
      continue;
    }
    const byte = toByte.get(unit);
    if (byte === undefined) {
      unmapped++;
      // A surrogate pair is one code point, so one "?".
      if (unit >= 0xd800 && unit < 0xdc00 && at + 1 < text.length) {
        const next = text.charCodeAt(at + 1);
        if (next >= 0xdc00 && next < 0xe000) at++;
      }
    }
    bytes[size++] = byte === undefined ? questionMark : byte;
  }
  return { bytes: bytes.subarray(0, size), unmapped };
}

export function encode(text) {
  return encodeCounting(text).bytes;
}

// The browser's own decoder of the code page gives the same characters as
// the table above, the five undefined bytes included.
const decoder = new TextDecoder("windows-1252");

export function decode(bytes) {
  return decoder.decode(bytes);
}
