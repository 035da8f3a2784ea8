// The words the translator writes into a text and takes out again.
//
// Malformed code reaches the host inside an error marker that its compiler
// rejects. So that no later stage looks inside a marker, the code it carries
// is masked: "=" and ";" become placeholder words and parentheses become
// square brackets. The finishing passes of a translation turn every
// placeholder back and every square bracket into a parenthesis, so the host
// sees the carried code as written, framed by "BRACKETS(" ... "<-BRACKETS".
//
// Invariant: a masked text holds no "=", ";", "(" or ")", so neither
// statement splitting, nor assignments, nor group translation act on it.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace quorvane::markers {

// A block whose parentheses do not balance:
//   "BRACKETS[" <final count> "]->" <masked block> "<-BRACKETS"
inline constexpr std::string_view bracketsOpen = "BRACKETS[";
inline constexpr std::string_view countClose = "]->";
inline constexpr std::string_view bracketsClose = "<-BRACKETS";
// A group whose "(" is never closed: "BRACKETS[?]->" <masked rest> "<-BRACKETS".
// A block nested beyond the bound: "NESTING[" <bound> "]->" <masked block> "<-NESTING".
inline constexpr std::string_view nestingOpen = "NESTING[";
inline constexpr std::string_view nestingClose = "<-NESTING";

// The placeholders of the masking.
inline constexpr std::string_view maskedEquals = "dummyequaldummy";
inline constexpr std::string_view maskedSemicolon = "dummysemicolondummy";

// Stands for a kept "/" while the comment scanner runs; every occurrence,
// also one the code held of its own, becomes "/" when the scan is over.
inline constexpr std::string_view keptSlash = "fgsfoihjoadas";

// The length `text` has once masked.
std::size_t maskedSize(std::string_view text);

// Appends `text` masked: "=" -> maskedEquals, ";" -> maskedSemicolon,
// "(" -> "[", ")" -> "]". The four masking passes insert nothing that a
// later pass looks for, so one pass over the bytes gives the same text.
// `Text` is std::string or any text with append(std::string_view) and
// append(char).
template <class Text>
void appendMasked(Text& out, std::string_view text) {
  const auto put = [&out](char byte) {
    if constexpr (std::is_same_v<Text, std::string>) {
      out.push_back(byte);
    } else {
      out.append(byte);
    }
  };
  for (char c : text) {
    switch (c) {
      case '=': out.append(maskedEquals); break;
      case ';': out.append(maskedSemicolon); break;
      case '(': put('['); break;
      case ')': put(']'); break;
      default: put(c); break;
    }
  }
}

// One error marker: open + label + "]->" + the carried text masked (and
// `carriedEnd`, masked too) + close.
class Marker {
 public:
  Marker(std::string_view open, std::string label, std::string_view close,
         std::string_view carriedEnd = {})
      : open_(open), label_(std::move(label)), close_(close), carriedEnd_(carriedEnd) {}

  // The bytes the marker takes when it carries `carried`.
  std::size_t sizeCarrying(std::string_view carried) const {
    return open_.size() + label_.size() + countClose.size() + maskedSize(carried) +
           maskedSize(carriedEnd_) + close_.size();
  }
  template <class Text>
  void appendCarrying(Text& out, std::string_view carried) const {
    out.append(open_);
    out.append(std::string_view(label_));
    out.append(countClose);
    appendMasked(out, carried);
    appendMasked(out, carriedEnd_);
    out.append(close_);
  }

 private:
  std::string_view open_;
  std::string label_;
  std::string_view close_;
  std::string_view carriedEnd_;
};

// A block whose count of "(" minus ")" ends at `finalCount`, not 0: it
// carries the block with the ";" that statement splitting reads after it.
Marker unbalancedBlock(long finalCount);
// A group whose "(" is never closed: it carries the rest of its statement.
Marker unclosedGroup();
// A block nested deeper than `bound` levels: it carries the block.
Marker nestedTooDeep(int bound);

// The finishing passes, in this order: every maskedEquals back to "=", every
// maskedSemicolon back to ";", every "[" to "(" and every "]" to ")".
void unmaskAll(std::string& text);

}  // namespace quorvane::markers
