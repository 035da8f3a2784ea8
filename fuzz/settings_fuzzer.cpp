// An instance's loadSettings with any record, then saveSettings into a buffer
// exactly as large as the record it must write; saving, loading the saved
// record and saving again gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "host/plugin/plugin_state.h"
#include "host/plugin/translator_component.h"

using namespace quorvane;

namespace {

TranslatorComponent* instance = nullptr;

std::vector<unsigned char> save() {
  const std::size_t codeSize =
      pluginState().globalCode.entry(GlobalCodeMap::keyOf(instance)).size();
  std::vector<unsigned char> record(17 + codeSize);
  const std::int32_t written = instance->saveSettings(record.data());
  QUORVANE_FUZZ_CHECK(written == static_cast<std::int32_t>(record.size()));
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Kept for the whole run, as the host keeps an instance in a preset.
  instance = new TranslatorComponent();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly `size` bytes, so that a read past the record is caught.
  std::vector<unsigned char> record(data, data + size);
  instance->loadSettings(size == 0 ? nullptr : record.data(), static_cast<std::int32_t>(size));

  const std::vector<unsigned char> saved = save();
  QUORVANE_FUZZ_CHECK(saved.size() <= 17 + size);
  std::vector<unsigned char> again(saved);
  instance->loadSettings(again.data(), static_cast<std::int32_t>(again.size()));
  QUORVANE_FUZZ_CHECK(save() == saved);
  return 0;
}
