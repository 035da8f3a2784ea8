// Which names an #include may open.
#pragma once

#include <string_view>

namespace quorvane {

// True when the name stays inside the library directory once it is put
// after that directory and a "\": it does not begin with "\" or "/" (an
// absolute or network path), holds no ":" (a drive or a file stream), no
// path component ".." between "\" or "/" separators, no component that
// Windows takes for a device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, COM and
// LPT with a superscript 1, 2 or 3, CONIN$, CONOUT$, in any case and with
// any extension), and no zero byte (which
// would cut the name short where the file is opened). A name that fails is
// treated as a file that cannot be opened.
bool isSafeIncludeName(std::string_view name);

}  // namespace quorvane
