#include "winload/loader/static_tls.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "winload/loader/load_error.h"
#include "winload/loader/machine_call.h"
#include "winload/loader/thread_block.h"
#include "winload/loader/win32_types.h"

namespace winload {

namespace {

bool indexesInUse[staticTlsIndexCount];

const pe::TlsDirectory32* tlsDirectoryOf(const MappedImage& image) {
  const pe::DataDirectory& table = image.directory(pe::tlsDirectory);
  if (table.size == 0) return nullptr;
  if (!image.contains(table.rva, sizeof(pe::TlsDirectory32))) {
    throw LoadError("the TLS directory lies outside the image");
  }
  return image.at<const pe::TlsDirectory32>(table.rva);
}

// A virtual address of the TLS directory as an RVA checked against the image.
std::uint32_t rvaOf(const MappedImage& image, std::uint32_t address, std::uint32_t size) {
  const std::uint32_t rva = address - image.base();
  if (address < image.base() || !image.contains(rva, size)) {
    throw LoadError("the TLS directory points outside the image");
  }
  return rva;
}

}  // namespace

StaticTls::~StaticTls() { release(); }

void StaticTls::allocate(const MappedImage& image) {
  const pe::TlsDirectory32* directory = tlsDirectoryOf(image);
  if (directory == nullptr) return;
  if (directory->endAddressOfRawData < directory->startAddressOfRawData) {
    throw LoadError("the TLS template ends before it starts");
  }
  const std::uint32_t templateSize =
      directory->endAddressOfRawData - directory->startAddressOfRawData;
  const std::uint32_t templateRva = rvaOf(image, directory->startAddressOfRawData, templateSize);
  const std::uint32_t indexRva = rvaOf(image, directory->addressOfIndex, 4);

  std::uint32_t index = 0;
  while (index < staticTlsIndexCount && indexesInUse[index]) ++index;
  if (index == staticTlsIndexCount) throw LoadError("no free static TLS index");
  block_ = std::calloc(1, templateSize + directory->sizeOfZeroFill + 1);
  if (block_ == nullptr) throw LoadError("no memory for the TLS block");
  std::memcpy(block_, image.at<const void>(templateRva), templateSize);
  indexesInUse[index] = true;
  index_ = index;
  allocated_ = true;
  staticTlsArray()[index] = addressOf(block_);
  *image.at<std::uint32_t>(indexRva) = index;
}

void StaticTls::runCallbacks(const MappedImage& image, std::uint32_t reason) const {
  const pe::TlsDirectory32* directory = tlsDirectoryOf(image);
  if (directory == nullptr || directory->addressOfCallBacks == 0) return;
  for (std::uint32_t i = 0;; ++i) {
    const std::uint32_t slot = rvaOf(image, directory->addressOfCallBacks + 4 * i, 4);
    const std::uint32_t callback = *image.at<const std::uint32_t>(slot);
    if (callback == 0) break;
    rvaOf(image, callback, 1);
    callStdcall("TLS callback " + std::to_string(i) + " (reason " + std::to_string(reason) + ")",
                callback, {image.base(), reason, 0});
  }
}

void StaticTls::release() {
  if (!allocated_) return;
  staticTlsArray()[index_] = 0;
  indexesInUse[index_] = false;
  std::free(block_);
  block_ = nullptr;
  allocated_ = false;
}

}  // namespace winload
