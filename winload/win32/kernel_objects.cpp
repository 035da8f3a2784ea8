/*
 * Maps handle numbers to shared objects, with one recursive lock around each access to the map.
 * insertHandle gives an object its number, objectOf turns the number back into a reference, and
 * closeHandle removes the entry. An object lives on while anyone holds a reference, even after its
 * handle is closed.
 */
#include "winload/win32/kernel_objects.h"

#include <unistd.h>

#include <map>

#include "winload/loader/process_identity.h"

namespace winload {

namespace {

// Inheritability belongs to the handle, so two handles to one object may differ in it.
struct Entry {
  std::shared_ptr<KernelObject> object;
  bool inheritable = false;
};

std::map<std::uint32_t, Entry>& table() {
  static std::map<std::uint32_t, Entry> handles;
  return handles;
}

// Guarded by objectLock(). Numbers run 0x100, 0x104, 0x108 and are not put back on closing, so a
// stale handle does not soon name a new object.
std::uint32_t nextHandle = 0x100;

}  // namespace

KernelObject::~KernelObject() {
  if (descriptor >= 0) ::close(descriptor);
}

std::recursive_mutex& objectLock() {
  static std::recursive_mutex mutex;
  return mutex;
}

// The _any variant is needed because std::condition_variable cannot wait on a recursive mutex.
std::condition_variable_any& objectChanged() {
  static std::condition_variable_any changed;
  return changed;
}

HANDLE insertHandle(std::shared_ptr<KernelObject> object, bool inheritable) {
  const std::lock_guard<std::recursive_mutex> guard(objectLock());
  const std::uint32_t handle = nextHandle;
  nextHandle += 4;
  table()[handle] = {std::move(object), inheritable};
  return pointerAt<void>(handle);
}

std::shared_ptr<KernelObject> fileObject(int descriptor, DWORD access,
                                         std::unique_ptr<SharedOpen> sharing) {
  auto file = std::make_shared<KernelObject>();
  file->kind = KernelObject::Kind::file;
  file->descriptor = descriptor;
  file->access = access;
  file->sharing = std::move(sharing);
  return file;
}

std::shared_ptr<KernelObject> objectOf(HANDLE handle) {
  const std::lock_guard<std::recursive_mutex> guard(objectLock());
  const auto found = table().find(addressOf(handle));
  return found == table().end() ? nullptr : found->second.object;
}

bool closeHandle(HANDLE handle) {
  // Locals are destroyed in reverse order, so declaring this before the guard lets a last
  // reference close its descriptor without holding up the table.
  std::shared_ptr<KernelObject> closed;  // released after the lock
  const std::lock_guard<std::recursive_mutex> guard(objectLock());
  const auto found = table().find(addressOf(handle));
  if (found == table().end()) return false;
  closed = std::move(found->second.object);
  table().erase(found);
  return true;
}

bool handleIsInheritable(HANDLE handle) {
  const std::lock_guard<std::recursive_mutex> guard(objectLock());
  const auto found = table().find(addressOf(handle));
  return found != table().end() && found->second.inheritable;
}

std::shared_ptr<KernelObject> namedObject(const std::string& name) {
  const std::lock_guard<std::recursive_mutex> guard(objectLock());
  for (const auto& [handle, entry] : table()) {
    // Unnamed objects have an empty name; without the first test an empty search would match one
    // of them.
    if (!name.empty() && entry.object->name == name) return entry.object;
  }
  return nullptr;
}

std::size_t openHandleCount() {
  const std::lock_guard<std::recursive_mutex> guard(objectLock());
  return table().size();
}

bool refersToThisProcess(HANDLE handle) {
  if (handle == currentProcessPseudoHandle) return true;
  const std::shared_ptr<KernelObject> object = objectOf(handle);
  return object != nullptr && object->kind == KernelObject::Kind::process &&
         object->id == currentProcessId();
}

bool refersToThisThread(HANDLE handle) {
  if (handle == currentThreadPseudoHandle) return true;
  const std::shared_ptr<KernelObject> object = objectOf(handle);
  return object != nullptr && object->kind == KernelObject::Kind::thread &&
         object->id == currentThreadId();
}

}  // namespace winload
