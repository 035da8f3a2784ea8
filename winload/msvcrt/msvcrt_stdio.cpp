// msvcrt's streams: _iob (stdin, stdout, stderr and the first open files, 32
// bytes each as msvcrt lays FILE out), fopen's modes, and reading, writing
// and formatted output through the low-level descriptors. A file's stream
// buffers what is written, 4096 bytes as msvcrt does, and hands it to the
// descriptor only when the buffer is full, at fflush and fclose, and at
// exit: until then the file does not have it. The console's streams write
// at once.
#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>

#include "winload/msvcrt/crt_errno.h"
#include "winload/msvcrt/crt_files.h"
#include "winload/msvcrt/crt_format.h"
#include "winload/msvcrt/msvcrt_module.h"
#include "winload/observed/faults.h"

namespace winload::msvcrt {

// msvcrt's FILE.
struct CrtFile {
  // Where the next written byte goes; the bytes from base up to here have not reached the
  // descriptor yet.
  char* pointer;
  // The room left in the buffer after a write, and 0 after a flush.
  int count;
  // Null until the first buffered write, so a stream that is only read has no buffer.
  char* base;
  // In an _iob entry, 0 marks the slot as free.
  int flags;
  int descriptor;
  int charBuffer;
  int bufferSize;
  char* temporaryName;
};
// Eight fields of four bytes. The DLL works out the addresses of stdout and stderr itself, as _iob
// + 32 and _iob + 64, so the size must not change.
static_assert(sizeof(CrtFile) == 32);

namespace {

constexpr int ioRead = 0x0001;
constexpr int ioWrite = 0x0002;
constexpr int ioOwnBuffer = 0x0008;  // _IOMYBUF: the buffer is the stream's
constexpr int ioEof = 0x0010;
constexpr int ioError = 0x0020;
// Takes the place of ioRead or ioWrite when the mode has a '+'.
constexpr int ioReadWrite = 0x0080;
constexpr int endOfFile = -1;
// Three standard streams and 17 files; further files go to moreStreams.
constexpr int iobEntries = 20;
constexpr int bufferSize = 4096;  // msvcrt's _INTERNAL_BUFSIZ

}  // namespace

// The entries not listed are zeroed, which makes them free slots.
CrtFile _iob[iobEntries] = {
    {nullptr, 0, nullptr, ioRead, 0, 0, 0, nullptr},
    {nullptr, 0, nullptr, ioWrite, 1, 0, 0, nullptr},
    {nullptr, 0, nullptr, ioWrite, 2, 0, 0, nullptr},
};

namespace {

// msvcrt locks each stream; one lock for all does here.
std::recursive_mutex& lock() {
  // Recursive because fflush(null) calls flushAllStreams, which takes the lock again on the same
  // thread.
  static std::recursive_mutex mutex;
  return mutex;
}

// Streams beyond the _iob array.
std::list<CrtFile>& moreStreams() {
  // A list, because the DLL holds pointers to the elements: they must stay put while other streams
  // are opened and closed.
  static std::list<CrtFile> streams;
  return streams;
}

// A pointer outside _iob is only compared with the known addresses and never followed, so a stale
// or foreign one can be tested.
bool isOpenStream(const CrtFile* file) {
  if (file >= _iob && file < _iob + iobEntries) return file->flags != 0;
  for (const CrtFile& stream : moreStreams()) {
    if (&stream == file) return true;
  }
  return false;
}

// A stream argument msvcrt would reject with its invalid-parameter handler,
// which ends the process.
bool checkStream(const CrtFile* file, const char* function) {
  if (file != nullptr && isOpenStream(file)) return true;
  recordFault(std::string(function) + " on a FILE that is not an open stream");
  crtErrno() = crt_errno::invalid;
  return false;
}

// An _iob slot is not reserved by this: it counts as taken only once fopen stores its flags, so
// the lock must be held until then. A list entry exists at once and has to be released if opening
// fails.
CrtFile* newStream() {
  for (int i = 3; i < iobEntries; ++i) {
    if (_iob[i].flags == 0) return &_iob[i];
  }
  try {
    return &moreStreams().emplace_back();
  } catch (...) {
    return nullptr;
  }
}

// Decided by the slot, not by the descriptor number.
bool isConsole(const CrtFile* file) { return file >= _iob && file < _iob + 3; }

// Hands the buffered bytes to the descriptor; false when that fails.
bool flushBuffer(CrtFile* file) {
  // A stream without a buffer, or with nothing pending, succeeds without touching the descriptor.
  if (file->base == nullptr || file->pointer == file->base) return true;
  const auto pending = static_cast<unsigned>(file->pointer - file->base);
  // The buffer is emptied before the write, so bytes whose write fails are dropped and a later
  // flush does not send them again.
  file->pointer = file->base;
  file->count = 0;
  if (crt_files::write(file->descriptor, file->base, pending) < 0) {
    file->flags |= ioError;
    return false;
  }
  return true;
}

void releaseStream(CrtFile* file) {
  // Must come before the entry is cleared or removed, since flags and base are read from it.
  if ((file->flags & ioOwnBuffer) != 0) std::free(file->base);
  if (file >= _iob && file < _iob + iobEntries) {
    // Zeroed flags make the slot available to newStream again. A list entry is destroyed instead,
    // and its pointer is invalid afterwards.
    std::memset(file, 0, sizeof *file);
    return;
  }
  moreStreams().remove_if([file](const CrtFile& stream) { return &stream == file; });
}

// "r", "w" or "a", then "+", "b", "t" in any order; false for anything else.
bool parseMode(const char* mode, crt_files::OpenMode& open, int& flags) {
  if (mode == nullptr) return false;
  // The first letter decides whether the file is created, emptied or appended to. A later '+' adds
  // only the missing direction, so "r+" still does not create a file and "w+" still empties it.
  switch (*mode) {
    case 'r':
      open.read = true;
      flags = ioRead;
      break;
    case 'w':
      open.write = open.create = open.truncate = true;
      flags = ioWrite;
      break;
    case 'a':
      open.write = open.create = open.append = true;
      flags = ioWrite;
      break;
    default: return false;
  }
  bool typeGiven = false;
  for (const char* c = mode + 1; *c != '\0'; ++c) {
    // A second '+' is refused, because read and write are both set by then.
    if (*c == '+' && !(open.read && open.write)) {
      open.read = open.write = true;
      flags = ioReadWrite;
    } else if ((*c == 'b' || *c == 't') && !typeGiven) {
      // Only one of 'b' and 't' is accepted, so "rbt" fails; with neither, the OpenMode default of
      // text stays.
      open.text = *c == 't';
      typeGiven = true;
    } else {
      return false;
    }
  }
  return true;
}

// The bytes of a write: into the buffer, which goes to the descriptor each
// time it is full. The count written, or -1.
int writeTo(CrtFile* file, const void* bytes, std::size_t count) {
  if (isConsole(file)) {
    const int written = crt_files::write(file->descriptor, bytes, static_cast<unsigned>(count));
    if (written < 0) file->flags |= ioError;
    return written;
  }
  // The buffer comes from the host's malloc, not from crt_heap, so it does not appear among the
  // DLL's blocks and is not subject to the failures set there.
  if (file->base == nullptr) {
    file->base = static_cast<char*>(std::malloc(bufferSize));
    if (file->base == nullptr) {
      crtErrno() = crt_errno::noMemory;
      return -1;
    }
    file->flags |= ioOwnBuffer;
    file->bufferSize = bufferSize;
    file->pointer = file->base;
  }
  const auto* from = static_cast<const char*>(bytes);
  std::size_t left = count;
  while (left > 0) {
    // At least 1 here, because a buffer that becomes full is flushed at once; the loop therefore
    // always advances. Writing 5000 bytes to a new stream copies 4096, flushes them, then copies
    // the remaining 904 and leaves count at 3192.
    const std::size_t room =
        static_cast<std::size_t>(file->bufferSize - (file->pointer - file->base));
    const std::size_t taken = std::min(room, left);
    std::memcpy(file->pointer, from, taken);
    file->pointer += taken;
    from += taken;
    left -= taken;
    // On failure the result is -1 even if earlier parts of the same write have already reached the
    // descriptor.
    if (file->pointer == file->base + file->bufferSize && !flushBuffer(file)) return -1;
  }
  file->count = static_cast<int>(file->bufferSize - (file->pointer - file->base));
  return static_cast<int>(count);
}

int formatTo(CrtFile* file, const char* format, va_list arguments) {
  std::string text;
  try {
    // The whole text is built before any of it is written, so a refused format or a lack of memory
    // leaves the stream untouched. Exceptions are turned into errno here, so they do not reach the
    // DLL's code.
    if (!formatCrt(format, arguments, text)) {
      crtErrno() = crt_errno::invalid;
      return -1;
    }
  } catch (...) {
    crtErrno() = crt_errno::noMemory;
    return -1;
  }
  // The length of the formatted text, counted before any line-end translation by the descriptor.
  return writeTo(file, text.data(), text.size()) < 0 ? -1 : static_cast<int>(text.size());
}

}  // namespace

CrtFile* CRTAPI fopen(const char* path, const char* mode) {
  const std::lock_guard<std::recursive_mutex> guard(lock());
  crt_files::OpenMode open;
  int flags = 0;
  // Arguments are checked first, so a bad mode neither takes a stream nor creates or empties a
  // file.
  if (path == nullptr || !parseMode(mode, open, flags)) {
    crtErrno() = crt_errno::invalid;
    return nullptr;
  }
  CrtFile* file = newStream();
  if (file == nullptr) {
    crtErrno() = crt_errno::tooManyFiles;
    return nullptr;
  }
  const int descriptor = crt_files::open(path, open);
  if (descriptor < 0) {
    // Gives back the entry newStream may have added to the list; otherwise it would count as an
    // open stream.
    releaseStream(file);
    return nullptr;
  }
  *file = {nullptr, 0, nullptr, flags, descriptor, 0, 0, nullptr};
  return file;
}

int CRTAPI fclose(CrtFile* file) {
  const std::lock_guard<std::recursive_mutex> guard(lock());
  if (!checkStream(file, "fclose")) return endOfFile;
  // The descriptor is closed and the stream released even when the flush fails; the failure shows
  // only in the result. Releasing comes last because it wipes the descriptor and frees the buffer.
  const bool flushed = flushBuffer(file);
  const int result = crt_files::close(file->descriptor);
  releaseStream(file);
  return flushed && result == 0 ? 0 : endOfFile;
}

// A null stream flushes every stream open.
int CRTAPI fflush(CrtFile* file) {
  const std::lock_guard<std::recursive_mutex> guard(lock());
  if (file == nullptr) return flushAllStreams();
  if (!checkStream(file, "fflush")) return endOfFile;
  return flushBuffer(file) ? 0 : endOfFile;
}

std::size_t CRTAPI fread(void* buffer, std::size_t size, std::size_t count, CrtFile* file) {
  const std::lock_guard<std::recursive_mutex> guard(lock());
  if (!checkStream(file, "fread") || size == 0 || count == 0) return 0;
  if (!flushBuffer(file)) return 0;  // what was written comes before what is read
  const std::size_t wanted = size * count;
  std::size_t got = 0;
  auto* bytes = static_cast<char*>(buffer);
  // Reads straight into the caller's buffer and goes on after a short read, until all is
  // delivered, the file ends or an error occurs. The last two are told apart by the flag set on
  // the stream.
  while (got < wanted) {
    const int read =
        crt_files::read(file->descriptor, bytes + got, static_cast<unsigned>(wanted - got));
    if (read <= 0) {
      file->flags |= read == 0 ? ioEof : ioError;
      break;
    }
    got += static_cast<std::size_t>(read);
  }
  // Only whole items count: 10 bytes read with a size of 4 give 2, though the two extra bytes are
  // in the buffer and have been consumed.
  return got / size;
}

std::size_t CRTAPI fwrite(const void* buffer, std::size_t size, std::size_t count, CrtFile* file) {
  const std::lock_guard<std::recursive_mutex> guard(lock());
  if (!checkStream(file, "fwrite") || size == 0 || count == 0) return 0;
  const int written = writeTo(file, buffer, size * count);
  // Whole items again; a failed write gives 0, even if part of it was passed on.
  return written < 0 ? 0 : static_cast<std::size_t>(written) / size;
}

int CRTAPI fputc(int c, CrtFile* file) {
  const std::lock_guard<std::recursive_mutex> guard(lock());
  if (!checkStream(file, "fputc")) return endOfFile;
  const char byte = static_cast<char>(c);
  // The mask keeps a written 0xFF apart from a failure: it returns 255, not -1.
  return writeTo(file, &byte, 1) == 1 ? c & 0xFF : endOfFile;
}

int CRTAPI fputs(const char* text, CrtFile* file) {
  const std::lock_guard<std::recursive_mutex> guard(lock());
  if (!checkStream(file, "fputs")) return endOfFile;
  // No line end is added; success is 0.
  return writeTo(file, text, std::strlen(text)) < 0 ? endOfFile : 0;
}

int CRTAPI vfprintf(CrtFile* file, const char* format, va_list arguments) {
  const std::lock_guard<std::recursive_mutex> guard(lock());
  if (!checkStream(file, "vfprintf")) return -1;
  return formatTo(file, format, arguments);
}

int CRTAPI fprintf(CrtFile* file, const char* format, ...) {
  const std::lock_guard<std::recursive_mutex> guard(lock());
  if (!checkStream(file, "fprintf")) return -1;
  va_list arguments;
  va_start(arguments, format);
  // Shares formatTo with vfprintf and printf, so the three agree on formatting, errno and results.
  const int result = formatTo(file, format, arguments);
  va_end(arguments);
  return result;
}

int CRTAPI printf(const char* format, ...) {
  const std::lock_guard<std::recursive_mutex> guard(lock());
  va_list arguments;
  va_start(arguments, format);
  // The entry for stdout, a console stream, so the text is written at once without buffering.
  const int result = formatTo(&_iob[1], format, arguments);
  va_end(arguments);
  return result;
}

}  // namespace winload::msvcrt

namespace winload {

int flushAllStreams() {
  using namespace msvcrt;
  const std::lock_guard<std::recursive_mutex> guard(lock());
  int result = 0;
  // Starts at 3 because the console streams never hold buffered bytes. A failure is remembered but
  // does not stop the loop, so the other streams still get their bytes out.
  for (int i = 3; i < iobEntries; ++i) {
    if (_iob[i].flags != 0 && !flushBuffer(&_iob[i])) result = endOfFile;
  }
  for (CrtFile& stream : moreStreams()) {
    if (!flushBuffer(&stream)) result = endOfFile;
  }
  return result;
}

std::size_t openStreams() {
  using namespace msvcrt;
  const std::lock_guard<std::recursive_mutex> guard(lock());
  // Every list entry is an open stream, while _iob slots count only when in use. The three
  // standard streams are left out.
  std::size_t count = moreStreams().size();
  for (int i = 3; i < iobEntries; ++i) count += _iob[i].flags != 0 ? 1 : 0;
  return count;
}

std::span<ApiEntry> msvcrtStdioApis() {
  using namespace msvcrt;
  // _iob is entered as data: the DLL gets the address of the array itself and so shares these
  // entries with the functions here.
  static ApiEntry entries[] = {
      {"msvcrt.dll", "_iob", _iob, ApiKind::data, Fidelity::faithful},
      WINLOAD_API("msvcrt.dll", fopen, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", fclose, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", fflush, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", fread, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", fwrite, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", fputc, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", fputs, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", fprintf, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", vfprintf, cdeclFunction, faithful),
      WINLOAD_API("msvcrt.dll", printf, cdeclFunction, faithful),
  };
  return entries;
}

}  // namespace winload
