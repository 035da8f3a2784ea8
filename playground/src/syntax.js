// Colours for the extended syntax: comment codes, comments, directives,
// numbers and brackets. Only for reading; the translator decides what the
// text means.
import { StreamLanguage } from "@codemirror/language";

export const extendedSyntax = StreamLanguage.define({
  name: "quorvane",
  startState: () => ({ inComment: false }),
  token(stream, state) {
    if (state.inComment) {
      state.inComment = !stream.skipTo("*/");
      if (state.inComment) stream.skipToEnd();
      else stream.match("*/");
      return "comment";
    }
    if (stream.match("//$")) {
      stream.skipToEnd();
      return "meta";
    }
    if (stream.match("//")) {
      stream.skipToEnd();
      return "comment";
    }
    if (stream.match("/*")) {
      state.inComment = true;
      return "comment";
    }
    if (stream.sol() && stream.match(/^\s*#\w*/)) return "keyword";
    if (stream.match(/^\d+(\.\d*)?|^\.\d+/)) return "number";
    if (stream.match(/^[A-Za-z_]\w*/)) return "variableName";
    if (stream.match(/^[()[\]]/)) return "bracket";
    stream.next();
    return null;
  },
});
