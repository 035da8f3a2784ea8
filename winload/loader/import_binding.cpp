/*
 * Binds in two passes: resolve walks the import descriptors and collects a slot and an
 * implementation for each import, then bind writes a stub for each function and fills the slots. A
 * missing implementation thus throws before any slot has changed. The stubs hold the addresses of
 * the registry entries' counters, so those entries must outlive them, and the image's import
 * tables must still be writable when bind runs.
 */
#include "winload/loader/import_binding.h"

#include <sys/mman.h>

#include <cstring>
#include <string>
#include <vector>

#include "winload/loader/api_registry.h"
#include "winload/loader/load_error.h"
#include "winload/loader/win32_types.h"

namespace winload {

namespace {

// The machine code each imported function is reached through.
#pragma pack(push, 1)
struct CountingStub {
  // The lock prefix keeps the count right when several threads call at once. The stub changes no
  // general register and no stack slot, so the implementation sees the arguments and return
  // address just as the caller left them.
  std::uint8_t incOpcode[3] = {0xF0, 0xFF, 0x05};      // lock inc dword ptr [counter]
  std::uint32_t counter = 0;                           //     the entry's call count
  std::uint8_t jmpOpcode = 0xE9;                       // jmp rel32
  std::uint32_t jmpDistance = 0;                       //     to the implementation
  std::uint8_t padding[4] = {0xCC, 0xCC, 0xCC, 0xCC};  // int3
};
#pragma pack(pop)
// The fields must lie without gaps, since the processor runs these bytes as they stand: 3 + 4 + 1
// + 4 + 4.
static_assert(sizeof(CountingStub) == 16);

struct Binding {
  // Points into the image's import address table, where the DLL reads the address it calls or
  // uses.
  std::uint32_t* slot;
  ApiEntry* entry;
};

std::string describe(const char* imageName, const char* dll, const std::string& function) {
  return std::string(imageName) + " imports " + dll + "!" + function;
}

// Every import of the image, each with its implementation. Throws on the
// first that has none.
std::vector<Binding> resolve(MappedImage& image, const char* imageName) {
  std::vector<Binding> bindings;
  const pe::DataDirectory& table = image.directory(pe::importDirectory);
  if (table.size == 0) return bindings;
  for (std::uint32_t offset = 0;; offset += sizeof(pe::ImportDescriptor)) {
    if (!image.contains(table.rva + offset, sizeof(pe::ImportDescriptor))) {
      throw LoadError("the import directory runs past the image");
    }
    const auto* descriptor = image.at<const pe::ImportDescriptor>(table.rva + offset);
    // An empty descriptor ends the directory.
    if (descriptor->nameRva == 0 && descriptor->firstThunk == 0) break;
    const char* dll = image.stringAt(descriptor->nameRva);
    if (dll == nullptr) throw LoadError("an import names its DLL outside the image");
    // The names come from the separate lookup table if there is one. Otherwise the address table
    // holds them itself until bind overwrites it, another reason to resolve everything first.
    const std::uint32_t lookup = descriptor->originalFirstThunk != 0
                                     ? descriptor->originalFirstThunk
                                     : descriptor->firstThunk;
    for (std::uint32_t i = 0;; ++i) {
      if (!image.contains(lookup + 4 * i, 4) ||
          !image.contains(descriptor->firstThunk + 4 * i, 4)) {
        throw LoadError(std::string("the import table of ") + dll + " runs past the image");
      }
      const std::uint32_t item = *image.at<const std::uint32_t>(lookup + 4 * i);
      if (item == 0) break;
      if ((item & pe::importByOrdinalFlag) != 0) {
        throw LoadError(describe(imageName, dll, "#" + std::to_string(item & 0xFFFF)) +
                        " by ordinal, which the loader does not implement");
      }
      // Skips the hint that precedes the name.
      const char* name = image.stringAt(item + offsetof(pe::ImportByName, name));
      if (name == nullptr) throw LoadError(std::string("an import of ") + dll + " has no name");
      ApiEntry* entry = findApi(dll, name);
      if (entry == nullptr) {
        throw LoadError(describe(imageName, dll, name) + ", which the loader does not implement");
      }
      bindings.push_back({image.at<std::uint32_t>(descriptor->firstThunk + 4 * i), entry});
    }
  }
  return bindings;
}

}  // namespace

ImportStubs::~ImportStubs() {
  if (page_ != nullptr) munmap(page_, pageSize_);
}

void ImportStubs::bind(MappedImage& image, const char* imageName) {
  const std::vector<Binding> bindings = resolve(image, imageName);
  // Rounded up to whole pages: 300 bindings take 4800 bytes and get 8192. Data imports are counted
  // too, though their places stay unused, so that stub i belongs to binding i.
  pageSize_ =
      static_cast<std::uint32_t>((bindings.size() * sizeof(CountingStub) + 0xFFF) & ~0xFFFu);
  if (pageSize_ == 0) return;
  page_ = mmap(nullptr, pageSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page_ == MAP_FAILED) {
    // The destructor unmaps any non-null page_, so the failure value must not stay there.
    page_ = nullptr;
    throw LoadError("no memory for the import stubs");
  }
  auto* stubs = static_cast<CountingStub*>(page_);
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    const Binding& binding = bindings[i];
    if (binding.entry->kind == ApiKind::data) {
      *binding.slot = addressOf(binding.entry->address);
      continue;
    }
    CountingStub stub;
    stub.counter = addressOf(&binding.entry->calls);
    // A relative jump counts from the end of its instruction, which is where the padding starts,
    // 12 bytes in. For a stub at 0x10000 and an implementation at 0x10500 the distance is 0x4F4.
    // It is worked out from the stub's final place in the page, not from the local copy, and a
    // backward jump wraps around to the right value.
    stub.jmpDistance = addressOf(binding.entry->address) -
                       (addressOf(&stubs[i]) + offsetof(CountingStub, padding));
    std::memcpy(&stubs[i], &stub, sizeof stub);
    *binding.slot = addressOf(&stubs[i]);
  }
  // Written first and made executable afterwards, so the page is never writable and executable at
  // once.
  if (mprotect(page_, pageSize_, PROT_READ | PROT_EXEC) != 0)
    throw LoadError("cannot protect the import stubs");
}

}  // namespace winload
