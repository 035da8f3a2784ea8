// The ids of the settings page's dialog resources and controls, as the
// resource script quorvane.rc numbers them.
#pragma once

#include <cstdint>

namespace quorvane::page {

// The page of the active instance, with working switches and the log
// directory.
inline constexpr int activeResource = 109;
// The page of a passive instance: switches greyed out, global code usable.
inline constexpr int passiveResource = 110;

inline constexpr int translationBox = 1000;
inline constexpr int loggingBox = 1001;
inline constexpr int versionLabel = 1002;
inline constexpr int firstLevelBox = 1003;
inline constexpr int commentCodesBox = 1004;
inline constexpr int globalCodeBox = 1007;
inline constexpr int logDirectoryBox = 1008;
// The diagnostics of the compiles, newest first, and the button that clears
// them.
inline constexpr int diagnosticsBox = 1009;
inline constexpr int clearDiagnosticsButton = 1010;
inline constexpr int diagnosticsLabel = 1011;

// The message a compile posts to the open page when it has stored new
// diagnostics (WM_APP + 1).
inline constexpr std::uint32_t diagnosticsChanged = 0x8001;

}  // namespace quorvane::page
