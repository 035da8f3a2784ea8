// msvcrt's errno, which _errno() hands the DLL the address of.
#pragma once

namespace winload {

int& crtErrno();

}  // namespace winload
