#include "testing/host_driver/host_fixture.h"

#include "host/dll/plugin_exports.h"
#include "host/plugin/code_logger.h"
#include "host/plugin/compile_entry.h"
#include "host/plugin/plugin_state.h"
#include "testing/hook_recorder/compile_hook_recorder.h"
#include "testing/host_driver/resource_script.h"
#include "testing/platform_standin/platform_standin.h"

namespace quorvane::testing {

std::string compiledText(std::uint32_t context, const char* code) {
  const char* result = translateForCompile(context, code);
  // Copied before the buffer is released; the marker tells a null result from an empty text.
  std::string text = result == nullptr ? "<null>" : result;
  releaseCompileBuffer(result, code);
  return text;
}

void defineDialogsFromResourceScript() {
  for (const DialogResource& dialog : readResourceScript()) {
    std::vector<platform::standin::ControlTemplate> controls;
    for (const ResourceControl& control : dialog.controls) {
      platform::standin::ControlTemplate item;
      item.id = control.id;
      item.text = control.text;
      // Sizes become edges here: x 10 with width 50 gives a right edge of 60.
      item.position = {control.x, control.y, control.x + control.width, control.y + control.height};
      controls.push_back(item);
    }
    platform::standin::defineDialog(dialog.id, std::move(controls));
  }
}

void HostFixture::SetUp() {
  pluginState().resetForTesting();
  platform::standin::reset();
  compile_hook_recorder::reset();
  defineDialogsFromResourceScript();
  platform::standin::setModuleFileName(library.win32("quorvane.ape"));

  hostRecord[7] = 0x00401234;
  _AVS_APE_SetExtInfo(nullptr, reinterpret_cast<HostExtInfo*>(hostRecord));
  retrFuncResult =
      _AVS_APE_RetrFunc(reinterpret_cast<ModuleHandle>(0x10000000), &listedName, &factory);
}

void HostFixture::TearDown() {
  for (HostEffectBase* effect : alive_) slot::destroy(effect, freeMemoryFlag);
  alive_.clear();
  // Checked once the instances are gone and before resetForTesting(), since both values are read
  // from the state that it resets.
  EXPECT_EQ(pluginState().instanceCount, 0);
  EXPECT_TRUE(pluginState().activeRoleFree);
  platform::standin::reset();
  pluginState().resetForTesting();
}

HostEffectBase* HostFixture::create() {
  HostEffectBase* effect = factory(nullptr);
  if (effect != nullptr) alive_.push_back(effect);
  return effect;
}

void HostFixture::destroy(HostEffectBase* effect) {
  // Taken off the list, or TearDown() would destroy the instance a second time.
  alive_.erase(std::remove(alive_.begin(), alive_.end(), effect), alive_.end());
  slot::destroy(effect, freeMemoryFlag);
}

}  // namespace quorvane::testing
