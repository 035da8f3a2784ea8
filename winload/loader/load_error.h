// Why a DLL could not be loaded, in words for the person reading the test.
#pragma once

#include <stdexcept>

namespace winload {

struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace winload
