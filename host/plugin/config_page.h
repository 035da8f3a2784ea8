// The settings page the host shows for an effect instance: four switches,
// the log directory and the instance's global code. Every change takes
// effect as the user clicks or types; there is no OK step.
#pragma once

#include <cstdint>

#include "host/interface/handles.h"

namespace quorvane {

// Makes the page as a modeless child dialog of `parent`: the working variant
// for the active instance, else the greyed-out one. It acts for
// configInstance. Null when the dialog cannot be made.
WindowHandle openConfigPage(bool active, ModuleHandle module, WindowHandle parent);

// The procedure shared by every page. Whichever page a message comes from,
// it acts for the state's configInstance, the instance whose page was
// created last.
// Returns 0 for every message; never throws.
std::intptr_t configPageProcedure(WindowHandle dialog, std::uint32_t message, std::uintptr_t wParam,
                                  std::intptr_t lParam);

}  // namespace quorvane
