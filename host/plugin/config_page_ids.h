// The ids of the settings page's dialog resources and controls, as the
// resource script quorvane.rc numbers them.
#pragma once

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

}  // namespace quorvane::page
