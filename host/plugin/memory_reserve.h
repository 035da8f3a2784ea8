// Running out of memory inside the plug-in must end in an exception that is
// caught at the host's call, never in a crash of the host.
//
// Throwing takes memory too: the C++ runtime allocates each exception, and
// when that fails it falls back on an emergency pool whose lock, under the
// runtime's Windows threads, is itself set up with an allocation the first
// time it is taken. An exception thrown with the heap full would so recurse
// until the stack overflows. A block is therefore set aside while memory is
// plentiful; the first operator new that finds no memory frees it and
// throws, and the exception has room.
#pragma once

namespace quorvane::memory_reserve {

// Sets the reserve aside unless it already is (cheap then), and has
// operator new spend it when memory runs out. Called where the host enters
// the plug-in to do work: a spent reserve is so set aside again before the
// next piece of work.
void setAside() noexcept;

// Frees the reserve, when the library is unloaded.
void release() noexcept;

}  // namespace quorvane::memory_reserve
