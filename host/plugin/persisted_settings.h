// The preset record of one instance, kept by the host with the preset:
//
//   offset 0   translationEnabled    32-bit little-endian
//   offset 4   loggingEnabled        32-bit little-endian
//   offset 8   translateFirstLevel   0 or 1, 32-bit little-endian
//   offset 12  readCommentCodes      32-bit little-endian
//   offset 16  the instance's global code, then one zero byte
//
// The switches are the process-wide ones; the global code is the instance's.
#pragma once

#include <cstdint>

#include "host/plugin/plugin_state.h"

namespace quorvane {

// Writes the record into the host's buffer; returns its length, 17 + the
// length of the global code.
std::int32_t saveSettingsOf(PluginState& state, GlobalCodeMap::Key instance, unsigned char* data);

// Reads a record the host hands back. A short record sets the switches it
// reaches, in order, and its global code is what follows the last switch
// read, up to a zero byte or the end; a negative length counts as empty.
// Nothing past `length` is read.
void loadSettingsInto(PluginState& state, GlobalCodeMap::Key instance, const unsigned char* data,
                      std::int32_t length);

}  // namespace quorvane
