// The numbers Windows documents that the loader's Win32 functions take and
// give: error codes, handle values, page protections, file access, sharing,
// creation and attributes, waits, thread priorities, code pages, window
// styles, messages and notifications. One place for each, as the Windows
// headers have them.
#pragma once

#include <cstddef>

#include "winload/loader/win32_types.h"

namespace winload {

// GetLastError values.
namespace error {
inline constexpr DWORD success = 0;
inline constexpr DWORD invalidFunction = 1;
inline constexpr DWORD fileNotFound = 2;
inline constexpr DWORD pathNotFound = 3;
inline constexpr DWORD accessDenied = 5;
inline constexpr DWORD invalidHandle = 6;
inline constexpr DWORD notEnoughMemory = 8;
inline constexpr DWORD badLength = 24;
inline constexpr DWORD sharingViolation = 32;
inline constexpr DWORD notSupported = 50;
inline constexpr DWORD invalidParameter = 87;
inline constexpr DWORD insufficientBuffer = 122;
inline constexpr DWORD invalidName = 123;
inline constexpr DWORD modNotFound = 126;
inline constexpr DWORD procNotFound = 127;
inline constexpr DWORD alreadyExists = 183;
inline constexpr DWORD filenameExcedRange = 206;
inline constexpr DWORD noMoreItems = 259;
inline constexpr DWORD notOwner = 288;
inline constexpr DWORD tooManyPosts = 298;
inline constexpr DWORD mrMidNotFound = 317;
inline constexpr DWORD invalidAddress = 487;
inline constexpr DWORD noAccess = 998;
inline constexpr DWORD invalidFlags = 1004;
inline constexpr DWORD noUnicodeTranslation = 1113;
inline constexpr DWORD invalidWindowHandle = 1400;
inline constexpr DWORD tlwWithWsChild = 1406;
inline constexpr DWORD invalidIndex = 1413;
inline constexpr DWORD controlIdNotFound = 1421;
inline constexpr DWORD resourceDataNotFound = 1812;
inline constexpr DWORD resourceTypeNotFound = 1813;
inline constexpr DWORD resourceNameNotFound = 1814;
}  // namespace error

// INVALID_HANDLE_VALUE, and the pseudo-handles GetCurrentProcess and
// GetCurrentThread return.
inline HANDLE const invalidHandleValue = reinterpret_cast<HANDLE>(-1);
inline HANDLE const currentProcessPseudoHandle = reinterpret_cast<HANDLE>(-1);
inline HANDLE const currentThreadPseudoHandle = reinterpret_cast<HANDLE>(-2);
inline constexpr DWORD handleFlagInherit = 0x01;
inline constexpr DWORD duplicateCloseSource = 0x01;

// PAGE_* protections.
namespace page {
inline constexpr DWORD noAccess = 0x01;
inline constexpr DWORD readOnly = 0x02;
inline constexpr DWORD readWrite = 0x04;
inline constexpr DWORD writeCopy = 0x08;
inline constexpr DWORD execute = 0x10;
inline constexpr DWORD executeRead = 0x20;
inline constexpr DWORD executeReadWrite = 0x40;
inline constexpr DWORD executeWriteCopy = 0x80;
}  // namespace page

// MEM_* states and types of VirtualQuery, and the top of user memory.
namespace memory {
inline constexpr DWORD commit = 0x1000;
inline constexpr DWORD free = 0x10000;
inline constexpr DWORD privateType = 0x20000;
inline constexpr DWORD imageType = 0x1000000;
inline constexpr std::uint32_t highestUserAddress = 0x7FFEFFFF;
}  // namespace memory

// CreateFileA's desired access, share mode, creation disposition and flags
// (NtCreateFile's access and share mode too).
namespace access {
inline constexpr DWORD genericRead = 0x80000000;
inline constexpr DWORD genericWrite = 0x40000000;
inline constexpr DWORD readData = 0x0001;  // FILE_READ_DATA, FILE_LIST_DIRECTORY of a directory
inline constexpr DWORD readAttributes = 0x0080;   // FILE_READ_ATTRIBUTES
inline constexpr DWORD synchronize = 0x00100000;  // SYNCHRONIZE
}  // namespace access
namespace share {
inline constexpr DWORD read = 0x01;
inline constexpr DWORD write = 0x02;
inline constexpr DWORD remove = 0x04;  // FILE_SHARE_DELETE
}  // namespace share
namespace creation {
inline constexpr DWORD createNew = 1;
inline constexpr DWORD createAlways = 2;
inline constexpr DWORD openExisting = 3;
inline constexpr DWORD openAlways = 4;
inline constexpr DWORD truncateExisting = 5;
}  // namespace creation
namespace fileFlag {
inline constexpr DWORD backupSemantics = 0x02000000;   // FILE_FLAG_BACKUP_SEMANTICS
inline constexpr DWORD openReparsePoint = 0x00200000;  // FILE_FLAG_OPEN_REPARSE_POINT
}  // namespace fileFlag

// ntdll's NtCreateFile: the NTSTATUS values it returns, the attribute of
// OBJECT_ATTRIBUTES, the disposition FILE_OPEN, the create options and what
// IO_STATUS_BLOCK.Information says of an open.
namespace ntStatus {
inline constexpr DWORD success = 0x00000000;
inline constexpr DWORD accessViolation = 0xC0000005;
inline constexpr DWORD invalidHandle = 0xC0000008;
inline constexpr DWORD invalidParameter = 0xC000000D;
inline constexpr DWORD accessDenied = 0xC0000022;
inline constexpr DWORD objectNameInvalid = 0xC0000033;
inline constexpr DWORD objectNameNotFound = 0xC0000034;
inline constexpr DWORD sharingViolation = 0xC0000043;
inline constexpr DWORD notSupported = 0xC00000BB;
}  // namespace ntStatus
inline constexpr DWORD objCaseInsensitive = 0x40;  // OBJ_CASE_INSENSITIVE
inline constexpr DWORD fileOpen = 1;               // FILE_OPEN
namespace createOption {
inline constexpr DWORD synchronousIoAlert = 0x00000010;     // FILE_SYNCHRONOUS_IO_ALERT
inline constexpr DWORD synchronousIoNonAlert = 0x00000020;  // FILE_SYNCHRONOUS_IO_NONALERT
inline constexpr DWORD openReparsePoint = 0x00200000;       // FILE_OPEN_REPARSE_POINT
}  // namespace createOption
inline constexpr DWORD fileOpened = 1;  // FILE_OPENED

// The longest paths the ANSI file functions take without the long-path
// opt-in, in characters without the terminating zero: MAX_PATH (260) less
// the zero, and for CreateDirectoryA MAX_PATH - 12 (room for an 8.3 name)
// less the zero.
inline constexpr std::size_t maxPathLength = 259;
inline constexpr std::size_t maxDirectoryPathLength = 247;

// FILE_ATTRIBUTE_*, and GetFileType's answers.
namespace attribute {
inline constexpr DWORD invalid = 0xFFFFFFFF;
inline constexpr DWORD readOnly = 0x01;
inline constexpr DWORD directory = 0x10;
inline constexpr DWORD archive = 0x20;
inline constexpr DWORD normal = 0x80;
inline constexpr DWORD reparsePoint = 0x400;
}  // namespace attribute
namespace fileType {
inline constexpr DWORD unknown = 0;
inline constexpr DWORD disk = 1;
inline constexpr DWORD character = 2;
inline constexpr DWORD pipe = 3;
}  // namespace fileType

// Waits: the time-out that never ends and the results.
namespace wait {
inline constexpr DWORD infinite = 0xFFFFFFFF;
inline constexpr DWORD object0 = 0;
inline constexpr DWORD timeout = 258;
inline constexpr DWORD failed = 0xFFFFFFFF;
inline constexpr DWORD maximumObjects = 64;
}  // namespace wait

// THREAD_PRIORITY_* and the failure values of the thread functions.
namespace priority {
inline constexpr int idle = -15;
inline constexpr int lowest = -2;
inline constexpr int normal = 0;
inline constexpr int highest = 2;
inline constexpr int timeCritical = 15;
inline constexpr int errorReturn = 0x7FFFFFFF;
}  // namespace priority
inline constexpr DWORD suspendFailed = 0xFFFFFFFF;
inline constexpr DWORD createSuspended = 0x04;
inline constexpr DWORD threadStillActive = 259;  // STILL_ACTIVE
inline constexpr DWORD tlsOutOfIndexes = 0xFFFFFFFF;

// Code pages and the flags of the conversions and of FormatMessageA.
namespace codePage {
inline constexpr UINT ansi = 0;
inline constexpr UINT oem = 1;
inline constexpr UINT windows1252 = 1252;
inline constexpr UINT utf8 = 65001;
}  // namespace codePage
inline constexpr DWORD mbErrInvalidChars = 0x08;
namespace formatMessage {
inline constexpr DWORD fromString = 0x400;
inline constexpr DWORD fromModule = 0x800;
inline constexpr DWORD fromSystem = 0x1000;
}  // namespace formatMessage

// Exceptions: EXCEPTION_CONTINUE_EXECUTION and EXCEPTION_NONCONTINUABLE.
namespace exception {
inline constexpr LONG continueExecution = -1;
inline constexpr DWORD noncontinuable = 0x01;
inline constexpr DWORD maximumParameters = 15;
}  // namespace exception

// Window styles (WS_*, DS_*, ES_*, BS_*).
namespace style {
inline constexpr std::uint32_t popup = 0x80000000;
inline constexpr std::uint32_t child = 0x40000000;
inline constexpr std::uint32_t visible = 0x10000000;
inline constexpr std::uint32_t disabled = 0x08000000;
inline constexpr std::uint32_t tabStop = 0x00010000;
inline constexpr std::uint32_t dialogSetFont = 0x40;
inline constexpr std::uint32_t dialogShellFont = 0x48;
inline constexpr std::uint32_t editMultiLine = 0x0004;
inline constexpr std::uint32_t buttonTypeMask = 0x000F;
}  // namespace style

// Button types (the low bits of a button's style) and check states.
namespace button {
inline constexpr std::uint32_t autoCheckBox = 3;
inline constexpr std::uint32_t threeState = 5;
inline constexpr std::uint32_t autoThreeState = 6;
inline constexpr UINT unchecked = 0;
inline constexpr UINT checked = 1;
inline constexpr UINT indeterminate = 2;
}  // namespace button

// Window messages (WM_*), and what WM_SIZE says.
namespace message {
inline constexpr std::uint32_t destroy = 0x0002;
inline constexpr std::uint32_t size = 0x0005;
inline constexpr std::uint32_t showWindow = 0x0018;
inline constexpr std::uint32_t setFont = 0x0030;
inline constexpr std::uint32_t windowPosChanging = 0x0046;
inline constexpr std::uint32_t windowPosChanged = 0x0047;
inline constexpr std::uint32_t ncDestroy = 0x0082;
inline constexpr std::uint32_t initDialog = 0x0110;
inline constexpr std::uint32_t command = 0x0111;
inline constexpr std::uint32_t sizeRestored = 0;
}  // namespace message

// WM_COMMAND notification codes of buttons (BN_*) and edit boxes (EN_*).
namespace notification {
inline constexpr std::uint32_t buttonClicked = 0x0000;
inline constexpr std::uint32_t editSetFocus = 0x0100;
inline constexpr std::uint32_t editChange = 0x0300;
inline constexpr std::uint32_t editUpdate = 0x0400;
}  // namespace notification

// GetWindowLongA's indexes (GWL_*, and DWL_* of dialogs).
namespace windowLong {
inline constexpr int style = -16;
inline constexpr int exStyle = -20;
inline constexpr int id = -12;
inline constexpr int parent = -8;
inline constexpr int userData = -21;
inline constexpr int dialogMessageResult = 0;
inline constexpr int dialogProcedure = 4;
}  // namespace windowLong

// Message boxes: the mask of MB_'s button sets, and the id of the box's
// text.
namespace messageBox {
inline constexpr UINT buttonSetMask = 0x0F;
inline constexpr std::int32_t textId = 0xFFFF;
}  // namespace messageBox

// SW_* of a window placement, and SWP_* of a WINDOWPOS.
namespace show {
inline constexpr UINT hide = 0;
inline constexpr UINT normal = 1;
}  // namespace show
namespace windowPos {
inline constexpr UINT noSize = 0x0001;
inline constexpr UINT noMove = 0x0002;
inline constexpr UINT noZOrder = 0x0004;
inline constexpr UINT noActivate = 0x0010;
inline constexpr UINT showWindow = 0x0040;
}  // namespace windowPos

}  // namespace winload
