#include "winload/loader/windows_threads.h"

#include "winload/loader/loader.h"
#include "winload/loader/module_list.h"
#include "winload/loader/pe_format.h"
#include "winload/loader/thread_block.h"

namespace winload {

namespace {

// A thread's Windows life; its end, at the thread's, detaches the thread.
// Its constructor is the thread's first use of it: a thread_local that is
// initialised constantly would never have its destructor registered.
struct ThreadLife {
  ThreadLife() {}  // NOLINT: not "= default", see above
  bool attached = false;
  ~ThreadLife() {
    if (isFirstThread()) return;
    detachCurrentThread();
    releaseCurrentThreadBlock();
  }
};

thread_local ThreadLife life;

}  // namespace

std::recursive_mutex& loaderLock() {
  static std::recursive_mutex mutex;
  return mutex;
}

void attachCurrentThread() {
  if (life.attached) return;
  ThreadBlock& block = currentThreadBlock();
  const std::lock_guard<std::recursive_mutex> guard(loaderLock());
  life.attached = true;
  const bool first = isFirstThread();
  for (LoadedModule* module : loadedModules()) {
    module->tls.addThread(*module->image, block);
    if (!first) notifyModule(*module, pe::dllThreadAttach);
  }
}

void detachCurrentThread() {
  if (!life.attached) return;
  ThreadBlock& block = currentThreadBlock();
  const std::lock_guard<std::recursive_mutex> guard(loaderLock());
  const std::vector<LoadedModule*> modules = loadedModules();
  for (auto it = modules.rbegin(); it != modules.rend(); ++it) {
    notifyModule(**it, pe::dllThreadDetach);
    (*it)->tls.removeThread(block);
  }
  life.attached = false;
}

}  // namespace winload
