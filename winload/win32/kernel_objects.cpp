#include "winload/win32/kernel_objects.h"

#include <unistd.h>

#include <map>

#include "winload/loader/process_identity.h"

namespace winload {

namespace {

struct Entry {
  std::shared_ptr<KernelObject> object;
  bool inheritable = false;
};

std::map<std::uint32_t, Entry>& table() {
  static std::map<std::uint32_t, Entry> handles;
  return handles;
}

std::uint32_t nextHandle = 0x100;

}  // namespace

KernelObject::~KernelObject() {
  if (descriptor >= 0) ::close(descriptor);
}

HANDLE insertHandle(std::shared_ptr<KernelObject> object, bool inheritable) {
  const std::uint32_t handle = nextHandle;
  nextHandle += 4;
  table()[handle] = {std::move(object), inheritable};
  return pointerAt<void>(handle);
}

std::shared_ptr<KernelObject> objectOf(HANDLE handle) {
  const auto found = table().find(addressOf(handle));
  return found == table().end() ? nullptr : found->second.object;
}

bool closeHandle(HANDLE handle) { return table().erase(addressOf(handle)) == 1; }

bool handleIsInheritable(HANDLE handle) {
  const auto found = table().find(addressOf(handle));
  return found != table().end() && found->second.inheritable;
}

std::shared_ptr<KernelObject> namedObject(const std::string& name) {
  for (const auto& [handle, entry] : table()) {
    if (!name.empty() && entry.object->name == name) return entry.object;
  }
  return nullptr;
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
