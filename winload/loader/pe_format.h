// The tables of a 32-bit PE image, laid out byte for byte as the file holds
// them. Every field the loader reads is here; the rest keep their place as
// padding so that each offset can be checked against the format.
#pragma once

#include <cstddef>
#include <cstdint>

namespace winload::pe {

#pragma pack(push, 1)

// "MZ" header: only its signature and the offset of the PE header matter.
struct DosHeader {
  std::uint16_t magic;  // "MZ"
  std::uint8_t unused[58];
  std::int32_t peHeaderOffset;  // e_lfanew
};
static_assert(sizeof(DosHeader) == 64);
static_assert(offsetof(DosHeader, peHeaderOffset) == 0x3C);

struct FileHeader {
  std::uint16_t machine;
  std::uint16_t numberOfSections;
  std::uint32_t timeDateStamp;
  std::uint32_t pointerToSymbolTable;
  std::uint32_t numberOfSymbols;
  std::uint16_t sizeOfOptionalHeader;
  std::uint16_t characteristics;
};
static_assert(sizeof(FileHeader) == 20);

struct DataDirectory {
  std::uint32_t rva;
  std::uint32_t size;
};

// Indexes into OptionalHeader32::directories.
enum Directory : unsigned {
  exportDirectory = 0,
  importDirectory = 1,
  resourceDirectory = 2,
  baseRelocationDirectory = 5,
  tlsDirectory = 9,
  directoryCount = 16,
};

struct OptionalHeader32 {
  std::uint16_t magic;  // 0x10B for PE32
  std::uint8_t majorLinkerVersion;
  std::uint8_t minorLinkerVersion;
  std::uint32_t sizeOfCode;
  std::uint32_t sizeOfInitializedData;
  std::uint32_t sizeOfUninitializedData;
  std::uint32_t addressOfEntryPoint;
  std::uint32_t baseOfCode;
  std::uint32_t baseOfData;
  std::uint32_t imageBase;
  std::uint32_t sectionAlignment;
  std::uint32_t fileAlignment;
  std::uint16_t osVersion[2];
  std::uint16_t imageVersion[2];
  std::uint16_t subsystemVersion[2];
  std::uint32_t win32VersionValue;
  std::uint32_t sizeOfImage;
  std::uint32_t sizeOfHeaders;
  std::uint32_t checkSum;
  std::uint16_t subsystem;
  std::uint16_t dllCharacteristics;
  std::uint32_t sizeOfStackReserve;
  std::uint32_t sizeOfStackCommit;
  std::uint32_t sizeOfHeapReserve;
  std::uint32_t sizeOfHeapCommit;
  std::uint32_t loaderFlags;
  std::uint32_t numberOfRvaAndSizes;
  DataDirectory directories[directoryCount];
};
static_assert(sizeof(OptionalHeader32) == 224);
static_assert(offsetof(OptionalHeader32, imageBase) == 28);
static_assert(offsetof(OptionalHeader32, sizeOfImage) == 56);
static_assert(offsetof(OptionalHeader32, directories) == 96);

struct NtHeaders32 {
  std::uint32_t signature;  // "PE\0\0"
  FileHeader file;
  OptionalHeader32 optional;
};
static_assert(sizeof(NtHeaders32) == 248);

struct SectionHeader {
  char name[8];
  std::uint32_t virtualSize;
  std::uint32_t virtualAddress;
  std::uint32_t sizeOfRawData;
  std::uint32_t pointerToRawData;
  std::uint32_t pointerToRelocations;
  std::uint32_t pointerToLinenumbers;
  std::uint16_t numberOfRelocations;
  std::uint16_t numberOfLinenumbers;
  std::uint32_t characteristics;
};
static_assert(sizeof(SectionHeader) == 40);

// One block of base relocations: the page it covers, its size in bytes
// (header included), then 16-bit entries of type (high 4 bits) and offset.
struct BaseRelocationBlock {
  std::uint32_t pageRva;
  std::uint32_t blockSize;
};
static_assert(sizeof(BaseRelocationBlock) == 8);

struct ImportDescriptor {
  std::uint32_t originalFirstThunk;  // the lookup table: names or ordinals
  std::uint32_t timeDateStamp;
  std::uint32_t forwarderChain;
  std::uint32_t nameRva;     // the DLL's name
  std::uint32_t firstThunk;  // the address table the code calls through
};
static_assert(sizeof(ImportDescriptor) == 20);

// A lookup-table entry that names its import points at a hint and the name.
struct ImportByName {
  std::uint16_t hint;
  char name[1];
};

struct ExportDirectory {
  std::uint32_t characteristics;
  std::uint32_t timeDateStamp;
  std::uint16_t majorVersion;
  std::uint16_t minorVersion;
  std::uint32_t nameRva;
  std::uint32_t ordinalBase;
  std::uint32_t numberOfFunctions;
  std::uint32_t numberOfNames;
  std::uint32_t addressOfFunctions;     // RVA of the RVAs of the functions
  std::uint32_t addressOfNames;         // RVA of the RVAs of the names, sorted
  std::uint32_t addressOfNameOrdinals;  // RVA of the 16-bit indexes into the functions
};
static_assert(sizeof(ExportDirectory) == 40);

// The TLS directory of a 32-bit image holds virtual addresses, not RVAs;
// base relocations cover them.
struct TlsDirectory32 {
  std::uint32_t startAddressOfRawData;
  std::uint32_t endAddressOfRawData;
  std::uint32_t addressOfIndex;
  std::uint32_t addressOfCallBacks;  // null-terminated array of callbacks
  std::uint32_t sizeOfZeroFill;
  std::uint32_t characteristics;
};
static_assert(sizeof(TlsDirectory32) == 24);

struct ResourceDirectory {
  std::uint32_t characteristics;
  std::uint32_t timeDateStamp;
  std::uint16_t majorVersion;
  std::uint16_t minorVersion;
  std::uint16_t numberOfNamedEntries;  // named entries come first
  std::uint16_t numberOfIdEntries;
};
static_assert(sizeof(ResourceDirectory) == 16);

struct ResourceDirectoryEntry {
  // High bit set: the low 31 bits are the offset of a counted UTF-16 name
  // from the start of the resource section; clear: a 16-bit id.
  std::uint32_t nameOrId;
  // High bit set: the low 31 bits are the offset of a subdirectory; clear:
  // the offset of a ResourceDataEntry. Both from the resource section's start.
  std::uint32_t offsetToData;
};
static_assert(sizeof(ResourceDirectoryEntry) == 8);

struct ResourceDataEntry {
  std::uint32_t dataRva;
  std::uint32_t size;
  std::uint32_t codePage;
  std::uint32_t reserved;
};
static_assert(sizeof(ResourceDataEntry) == 16);

#pragma pack(pop)

inline constexpr std::uint16_t dosMagic = 0x5A4D;         // "MZ"
inline constexpr std::uint32_t peSignature = 0x00004550;  // "PE\0\0"
inline constexpr std::uint16_t machineI386 = 0x014C;
inline constexpr std::uint16_t optionalMagicPe32 = 0x010B;

inline constexpr std::uint16_t fileRelocsStripped = 0x0001;
inline constexpr std::uint16_t fileExecutableImage = 0x0002;
inline constexpr std::uint16_t fileDll = 0x2000;

inline constexpr std::uint32_t sectionUninitializedData = 0x00000080;
inline constexpr std::uint32_t sectionMemoryExecute = 0x20000000;
inline constexpr std::uint32_t sectionMemoryRead = 0x40000000;
inline constexpr std::uint32_t sectionMemoryWrite = 0x80000000;

inline constexpr unsigned relocationAbsolute = 0;  // padding, nothing to do
inline constexpr unsigned relocationHigh = 1;      // high 16 bits of the delta
inline constexpr unsigned relocationLow = 2;       // low 16 bits of the delta
inline constexpr unsigned relocationHighLow = 3;   // the whole 32-bit delta

inline constexpr std::uint32_t importByOrdinalFlag = 0x80000000;
inline constexpr std::uint32_t resourceHighBit = 0x80000000;

inline constexpr std::uint32_t dllProcessDetach = 0;
inline constexpr std::uint32_t dllProcessAttach = 1;
inline constexpr std::uint32_t dllThreadAttach = 2;
inline constexpr std::uint32_t dllThreadDetach = 3;

inline constexpr std::uint16_t resourceTypeDialog = 5;

}  // namespace winload::pe
