// The calls in a text as the host's compiler will see them, where "[" and
// "]" are "(" and ")" too: a call of one of the host's functions with the
// wrong number of arguments, and a call of a function-like macro written in
// another case, which no rule expanded. Told of every bracket, "," and ";"
// by the statement checks, in text order.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/diagnostic_context.h"
#include "translate/statements/host_functions.h"

namespace quorvane {

class CallChecks {
 public:
  CallChecks(std::string_view text, DiagnosticContext& diagnostics);

  // "(" or "[".
  void opened(std::size_t at) {
    const HostFunction* function = hostFunctionBefore(text_, at);
    calls_.push_back(Call{function, at});
    if (function == nullptr && mayNameAMacro(at)) macroInOtherCase(at);
  }
  // ")" or "]".
  void closed(std::size_t at) {
    if (calls_.empty()) return;
    const Call call = calls_.back();
    calls_.pop_back();
    if (call.function != nullptr) closedCall(call, at);
  }
  void comma() {
    if (!calls_.empty()) ++calls_.back().commas;
  }
  void semicolon() {
    if (!calls_.empty()) calls_.back().joinsStatements = true;
  }
  // Once the text is read. In a text whose parentheses do not balance the
  // translator marks the block instead of translating its calls, so the
  // argument counts are then left unsaid.
  void finish(bool balanced);

 private:
  struct Call {
    const HostFunction* function;  // null for any other call or group
    std::size_t opensAt;
    int commas = 0;
    bool joinsStatements = false;  // a ";" at its own level
  };
  struct WrongCount {
    const HostFunction* function;
    std::size_t nameAt;
    int given;
    bool joinsStatements;
  };
  // A cheap first look: whether the byte before `at` may end the name of
  // a macro, in any case.
  bool mayNameAMacro(std::size_t at) const {
    if (at == 0 || macroNames_.empty()) return false;
    const auto last = static_cast<unsigned char>(text_[at - 1]);
    return macroLastBytes_[last >= 'A' && last <= 'Z' ? last + ('a' - 'A') : last];
  }
  void closedCall(const Call& call, std::size_t at);
  void macroInOtherCase(std::size_t at);
  void report(const WrongCount& call);

  // Wrong counts held until the end, up to the bound on diagnostics of a
  // kind; further ones are only counted.
  static constexpr std::size_t heldBound = 1000;

  std::string_view text_;
  DiagnosticContext& diagnostics_;
  std::vector<Call> calls_;
  std::vector<WrongCount> wrongCounts_;
  std::size_t wrongCountsNotHeld_ = 0;
  // The names of the function-like macros, folded to lower case, and as
  // written.
  std::unordered_set<std::string> foldedMacroNames_;
  std::unordered_set<std::string> macroNames_;
  // The last bytes of the macros' names, folded.
  std::array<bool, 256> macroLastBytes_{};
};

}  // namespace quorvane
