// Drives the plug-in as the host does: through the two exports, the factory
// and the effect interface's slots by number, with the ini file and the logs
// in a real temporary folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/interface/host_interface.h"
#include "testing/mock_host/host_calls.h"

namespace quorvane::testing {

// What translateForCompile hands the host's compiler for `code`, with the
// buffer released at once, as the hook releases it.
std::string compiledText(std::uint32_t context, const char* code);

// Makes the stand-in's dialogs 109 and 110 from the resource script, so that
// pages have exactly the controls the plug-in ships.
void defineDialogsFromResourceScript();

// A loaded plug-in whose library file sits in a temporary folder. Instances
// that a test leaves alive are destroyed at the end, and the process-wide
// settings are put back to their load values.
class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new instance from the factory, as the host creates one.
  HostEffectBase* create();
  // Destroys through slot 0 with the flag that frees the memory.
  void destroy(HostEffectBase* effect);

  std::string iniPath() const { return library.path() + "/quorvane.ini"; }

  TempDir library;
  ComponentFactory factory = nullptr;
  const char* listedName = nullptr;
  std::int32_t retrFuncResult = 0;
  std::uint32_t hostRecord[8] = {};

 private:
  std::vector<HostEffectBase*> alive_;
};

}  // namespace quorvane::testing
