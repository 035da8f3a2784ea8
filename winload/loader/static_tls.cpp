/*
 * Gives an image one index in every thread's static TLS array and owns the blocks stored there.
 * allocate checks the directory, claims an index, writes it into the image and serves the threads
 * that exist; addThread serves later ones. removeThread undoes one thread, and release undoes the
 * rest before it returns the index. blocks_ has no lock of its own: attachCurrentThread and
 * detachCurrentThread reach it under the loader lock.
 */
#include "winload/loader/static_tls.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "winload/loader/load_error.h"
#include "winload/loader/machine_call.h"
#include "winload/loader/thread_block.h"
#include "winload/loader/win32_types.h"

namespace winload {

namespace {

// Guards indexesInUse, which all StaticTls objects share.
std::mutex indexLock;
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
  // The subtraction wraps for an address below the base, so that case is tested too. Base
  // 0x10000000 and address 0x10003000 give RVA 0x3000.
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
  // Called for its check alone: addThread later copies the template straight from this address.
  rvaOf(image, directory->startAddressOfRawData,
        directory->endAddressOfRawData - directory->startAddressOfRawData);
  const std::uint32_t indexRva = rvaOf(image, directory->addressOfIndex, 4);
  {
    const std::lock_guard<std::mutex> guard(indexLock);
    std::uint32_t index = 0;
    while (index < staticTlsIndexCount && indexesInUse[index]) ++index;
    if (index == staticTlsIndexCount) throw LoadError("no free static TLS index");
    indexesInUse[index] = true;
    index_ = index;
  }
  // Set before the blocks are made, because addThread does nothing while it is false and release
  // needs it to undo a partial allocation.
  allocated_ = true;
  *image.at<std::uint32_t>(indexRva) = index_;
  // Every thread gets its block at once, as Windows since Vista gives one to
  // each thread that exists when a DLL with TLS is loaded.
  forEachThreadBlock([&](ThreadBlock& thread) { addThread(image, thread); });
}

void StaticTls::addThread(const MappedImage& image, ThreadBlock& thread) {
  // allocate may already have served a thread that attaches later; a second block would replace
  // the one in use.
  if (!allocated_ || blocks_.count(&thread) != 0) return;
  const pe::TlsDirectory32* directory = tlsDirectoryOf(image);
  const std::uint32_t templateSize =
      directory->endAddressOfRawData - directory->startAddressOfRawData;
  // calloc supplies the zero fill behind the template. The extra byte keeps the size above 0, so
  // null can only mean failure.
  void* block = std::calloc(1, templateSize + directory->sizeOfZeroFill + 1);
  if (block == nullptr) throw LoadError("no memory for a TLS block");
  std::memcpy(block, pointerAt<const void>(directory->startAddressOfRawData), templateSize);
  blocks_[&thread] = block;
  staticTlsArray(thread)[index_] = addressOf(block);
}

void StaticTls::removeThread(ThreadBlock& thread) {
  const auto found = blocks_.find(&thread);
  if (found == blocks_.end()) return;
  staticTlsArray(thread)[index_] = 0;
  std::free(found->second);
  blocks_.erase(found);
}

void StaticTls::runCallbacks(const MappedImage& image, std::uint32_t reason) const {
  const pe::TlsDirectory32* directory = tlsDirectoryOf(image);
  if (directory == nullptr || directory->addressOfCallBacks == 0) return;
  for (std::uint32_t i = 0;; ++i) {
    // The table ends at a zero entry; each slot is checked, so one without an end throws at the
    // image's edge.
    const std::uint32_t slot = rvaOf(image, directory->addressOfCallBacks + 4 * i, 4);
    const std::uint32_t callback = *image.at<const std::uint32_t>(slot);
    if (callback == 0) break;
    rvaOf(image, callback, 1);
    callStdcall("TLS callback " + std::to_string(i) + " (reason " + std::to_string(reason) + ")",
                callback, {image.base(), reason, 0});
  }
}

// The thread blocks in blocks_ must still be mapped, since removeThread writes to their arrays.
void StaticTls::release() {
  if (!allocated_) return;
  while (!blocks_.empty()) removeThread(*blocks_.begin()->first);
  const std::lock_guard<std::mutex> guard(indexLock);
  indexesInUse[index_] = false;
  allocated_ = false;
}

}  // namespace winload
