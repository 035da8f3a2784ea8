// ntdll's NtCreateFile, for what the plug-in asks of it: one name opened
// inside a directory the caller holds open (OBJECT_ATTRIBUTES.RootDirectory),
// for reading. The open is an openat on the root handle's own descriptor, so
// a directory renamed, replaced or linked on the Linux side after the root
// was opened can never redirect it, and the name is looked up in that
// directory only. The handle is a file handle like CreateFileA's, shares
// through the same table (file_sharing.h) and is counted with the others.
//
// What is not modelled (other dispositions, other access, a path of more
// than one name, no root, streams, extended attributes, ...) is a fault of
// the test and STATUS_NOT_SUPPORTED: the loader would get it wrong without a
// word. NtCreateFile sets no last error.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "winload/observed/faults.h"
#include "winload/win32/file_attributes.h"
#include "winload/win32/kernel_objects.h"
#include "winload/win32/wide_text.h"
#include "winload/win32/win32_modules.h"
#include "winload/win32/windows_paths.h"

namespace winload::ntdll {

namespace {

using NTSTATUS = DWORD;

// UNICODE_STRING: the lengths in bytes, the text without a zero.
struct UnicodeString {
  WORD length;
  WORD maximumLength;
  const WCHAR* buffer;
};
static_assert(sizeof(UnicodeString) == 8);

struct ObjectAttributes {
  DWORD length;
  HANDLE rootDirectory;
  const UnicodeString* objectName;
  DWORD attributes;
  const void* securityDescriptor;
  const void* securityQualityOfService;
};
static_assert(sizeof(ObjectAttributes) == 24);

struct IoStatusBlock {
  NTSTATUS status;
  ULONG_PTR information;
};
static_assert(sizeof(IoStatusBlock) == 8);

// Reading, with the rights that come along with it; one of the first two
// must be asked for.
constexpr DWORD modelledAccess =
    access::genericRead | access::readData | access::readAttributes | access::synchronize;
constexpr DWORD synchronousIo =
    createOption::synchronousIoAlert | createOption::synchronousIoNonAlert;
constexpr DWORD modelledOptions = synchronousIo | createOption::openReparsePoint;
constexpr DWORD shareModes = share::read | share::write | share::remove;
// The longest name NTFS (and Linux, NAME_MAX) keeps; Windows-1252 has one
// byte per character.
constexpr std::size_t longestName = 255;

NTSTATUS notModelled(const std::string& what) {
  recordFault("NtCreateFile " + what + ", which the loader does not model");
  return ntStatus::notSupported;
}

// Why the arguments besides the root and the name cannot be honoured, or 0.
NTSTATUS checkArguments(DWORD desiredAccess, const ObjectAttributes& attributes,
                        const void* allocationSize, DWORD fileAttributes, DWORD shareAccess,
                        DWORD disposition, DWORD options, const void* eaBuffer, DWORD eaLength) {
  if (attributes.length != sizeof(ObjectAttributes)) return ntStatus::invalidParameter;
  if ((desiredAccess & ~modelledAccess) != 0 ||
      (desiredAccess & (access::genericRead | access::readData)) == 0) {
    return notModelled("with access " + hexText(desiredAccess));
  }
  if (disposition != fileOpen) return notModelled("with disposition " + hexText(disposition));
  if ((options & ~modelledOptions) != 0)
    return notModelled("with create options " + hexText(options));
  if ((attributes.attributes & ~objCaseInsensitive) != 0 ||
      attributes.securityDescriptor != nullptr || attributes.securityQualityOfService != nullptr) {
    return notModelled("with object attributes " + hexText(attributes.attributes) +
                       " or a security descriptor or quality of service");
  }
  if (allocationSize != nullptr || eaBuffer != nullptr || eaLength != 0 ||
      (fileAttributes != 0 && fileAttributes != attribute::normal)) {
    return notModelled("with an allocation size, extended attributes or file attributes " +
                       hexText(fileAttributes));
  }
  // Both kinds of synchronous I/O at once, or either without the right to
  // wait on the file, are refused as Windows documents.
  if ((options & synchronousIo) == synchronousIo ||
      ((options & synchronousIo) != 0 && (desiredAccess & access::synchronize) == 0) ||
      (shareAccess & ~shareModes) != 0) {
    return ntStatus::invalidParameter;
  }
  return ntStatus::success;
}

// The descriptor of the directory open at `root`, or why there is none. A
// handle that is no file's is a fault of the caller; a file that is no
// directory (a link opened as itself included) is STATUS_INVALID_HANDLE.
NTSTATUS rootDescriptor(HANDLE root, int& descriptor) {
  if (root == nullptr) return notModelled("without RootDirectory (a full NT path)");
  const std::shared_ptr<KernelObject> object = objectOf(root);
  if (object == nullptr || object->kind != KernelObject::Kind::file) {
    recordFault("NtCreateFile with RootDirectory " + hexText(addressOf(root)) +
                ", which is no file's handle");
    return ntStatus::invalidHandle;
  }
  struct stat status;
  if (object->console || ::fstat(object->descriptor, &status) != 0 || !S_ISDIR(status.st_mode)) {
    return ntStatus::invalidHandle;
  }
  descriptor = object->descriptor;
  return ntStatus::success;
}

// The one name of ObjectName as the bytes of a Linux name: in Windows-1252,
// as the ANSI functions' names are here. NT takes the name as it is: no
// trailing dots or spaces are dropped, and "." and ".." are no names.
NTSTATUS hostNameOf(const UnicodeString* objectName, std::string& name) {
  if (objectName == nullptr || objectName->length == 0) {
    return notModelled("opening RootDirectory itself (no ObjectName)");
  }
  if (objectName->buffer == nullptr || objectName->length % 2 != 0 ||
      objectName->length > objectName->maximumLength) {
    return ntStatus::objectNameInvalid;
  }
  const std::size_t characters = objectName->length / 2;
  for (std::size_t i = 0; i < characters; ++i) {
    const WCHAR character = objectName->buffer[i];
    if (character == u'\\') return notModelled("with a path of more than one name");
    if (character == u':') return notModelled("of a stream (a name with ':')");
    if (character < 32) return ntStatus::objectNameInvalid;
    switch (character) {
      case u'/':
      case u'<':
      case u'>':
      case u'"':
      case u'|':
      case u'?':
      case u'*': return ntStatus::objectNameInvalid;
      default: break;
    }
    char byte = 0;
    if (!toWindows1252(character, byte)) {
      return notModelled("with a character outside Windows-1252 (" + hexText(character) + ")");
    }
    name.push_back(byte);
  }
  if (name == "." || name == ".." || name.size() > longestName) return ntStatus::objectNameInvalid;
  return ntStatus::success;
}

// A failed look or open of a name inside the directory. A link that appears
// at the name between the look and an open that must not follow it (ELOOP)
// is refused as an access, like CreateFileA's open here.
NTSTATUS ntStatusOf(int linuxErrno) {
  switch (linuxErrno) {
    case ENOENT:
    case ENOTDIR: return ntStatus::objectNameNotFound;
    case ENAMETOOLONG: return ntStatus::objectNameInvalid;
    default: return ntStatus::accessDenied;
  }
}

}  // namespace

// FILE_OPEN of one name inside RootDirectory, for reading. With
// OBJ_CASE_INSENSITIVE the name matches an entry without regard to ASCII
// case, as the loader's paths do; without it only exactly (the reading that
// catches a caller relying on case-insensitivity it did not ask for). A
// handle opened without FILE_SYNCHRONOUS_IO_* is asynchronous: ReadFile of
// it without OVERLAPPED is a fault. On success the I/O status block says
// FILE_OPENED; on failure it and the handle are left as they were.
NTSTATUS WINAPI NtCreateFile(HANDLE* handle, DWORD desiredAccess,
                             const ObjectAttributes* attributes, IoStatusBlock* ioStatus,
                             const void* allocationSize, DWORD fileAttributes, DWORD shareAccess,
                             DWORD disposition, DWORD options, const void* eaBuffer,
                             DWORD eaLength) {
  if (handle == nullptr || attributes == nullptr || ioStatus == nullptr) {
    recordFault("NtCreateFile without its handle, object attributes or I/O status block");
    return ntStatus::accessViolation;
  }
  if (const NTSTATUS refused =
          checkArguments(desiredAccess, *attributes, allocationSize, fileAttributes, shareAccess,
                         disposition, options, eaBuffer, eaLength);
      refused != ntStatus::success) {
    return refused;
  }
  int directory = -1;
  if (const NTSTATUS refused = rootDescriptor(attributes->rootDirectory, directory);
      refused != ntStatus::success) {
    return refused;
  }
  std::string name;
  if (const NTSTATUS refused = hostNameOf(attributes->objectName, name);
      refused != ntStatus::success) {
    return refused;
  }
  if ((attributes->attributes & objCaseInsensitive) != 0) {
    name = paths::existingSpellingIn(directory, name);
  }

  const bool openReparsePoint = (options & createOption::openReparsePoint) != 0;
  EntryAsOpened entry;
  if (const int failure = lookAtEntry(directory, name.c_str(), openReparsePoint, entry);
      failure != 0) {
    return ntStatusOf(failure);
  }
  const int descriptor =
      ::openat(directory, name.c_str(),
               openFlagsFor(entry, openReparsePoint, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (descriptor < 0) return ntStatusOf(errno);
  auto sharing = std::make_unique<SharedOpen>();
  if (sharing->admit(descriptor, desiredAccess, shareAccess) != error::success) {
    ::close(descriptor);
    return ntStatus::sharingViolation;
  }
  std::shared_ptr<KernelObject> file = fileObject(descriptor, desiredAccess, std::move(sharing));
  file->linkToDirectory = entry.linkAsItself && entry.directory;
  file->asynchronous = (options & synchronousIo) == 0;
  *handle = insertHandle(std::move(file), false);
  ioStatus->status = ntStatus::success;
  ioStatus->information = fileOpened;
  return ntStatus::success;
}

}  // namespace winload::ntdll

namespace winload {

std::span<ApiEntry> ntdllFileApis() {
  using namespace ntdll;
  static ApiEntry entries[] = {
      WINLOAD_API("ntdll.dll", NtCreateFile, stdcallFunction, faithful),
  };
  return entries;
}

}  // namespace winload
