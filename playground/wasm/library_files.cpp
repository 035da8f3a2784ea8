/*
 * Keeps files as a flat list of full paths and answers lookups by walking a name one component at
 * a time. There are no folder records: a folder is whatever precedes a "/" in some stored path,
 * and its entries are worked out again for each step. The path built during the walk uses the
 * stored spelling, so the last step can compare it exactly to tell a file from a folder.
 */
#include "playground/wasm/library_files.h"

#include <algorithm>

#include "base/text_utils.h"

namespace quorvane::playground {

namespace {

using Status = IncludeLookup::Status;

// The non-empty components of a name, in order.
std::vector<std::string_view> componentsOf(std::string_view name) {
  // The loop runs one step past the last byte, so the end of the name closes a component as a
  // separator does. "sub//lib.txt" gives "sub" and "lib.txt". The views point into `name`.
  std::vector<std::string_view> components;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= name.size(); ++at) {
    if (at < name.size() && !isPathSeparator(name[at])) continue;
    if (at > start) components.push_back(name.substr(start, at - start));
    start = at + 1;
  }
  return components;
}

std::string joined(std::string_view folder, std::string_view entry) {
  std::string path(folder);
  if (!path.empty()) path.push_back('/');
  path.append(entry);
  return path;
}

}  // namespace

void LibraryFiles::add(std::string_view name, std::string bytes) {
  std::string path;
  for (std::string_view component : componentsOf(name)) path = joined(path, component);
  if (path.empty()) return;
  // The comparison is exact, so "Sub/Lib.txt" and "sub/lib.txt" stay two files.
  for (File& file : files_) {
    if (file.path == path) {
      file.bytes = std::move(bytes);
      return;
    }
  }
  files_.push_back(File{std::move(path), std::move(bytes)});
}

std::vector<std::string_view> LibraryFiles::entriesIn(std::string_view folder) const {
  std::vector<std::string_view> entries;
  for (const File& file : files_) {
    std::string_view rest = file.path;
    if (!folder.empty()) {
      // For folder "sub" this passes "sub/x" but not "subway/x" or a file named "sub"; the size
      // test also keeps the index in range.
      if (!rest.starts_with(folder) || rest.size() <= folder.size() || rest[folder.size()] != '/') {
        continue;
      }
      rest.remove_prefix(folder.size() + 1);
    }
    entries.push_back(rest.substr(0, rest.find('/')));
  }
  // Sorting brings duplicates together for unique, and entryNamed relies on it for its binary
  // search and its choice of the first match.
  std::sort(entries.begin(), entries.end());
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
  return entries;
}

// The entry of `folder` that `component` names, as the host's file system
// finds it; the first of several in byte order, so the order in which the
// files were added never matters.
std::optional<std::string> LibraryFiles::entryNamed(std::string_view folder,
                                                    std::string_view component) const {
  const std::vector<std::string_view> entries = entriesIn(folder);
  const auto has = [&entries](std::string_view name) {
    return std::binary_search(entries.begin(), entries.end(), name);
  };
  if (has(component)) return std::string(component);
  const std::string_view trimmed = withoutTrailingDotsAndSpaces(component);
  // A component such as "..." has nothing left to match, so it is missing unless an entry has
  // exactly that name.
  if (trimmed.empty()) return std::nullopt;
  if (has(trimmed)) return std::string(trimmed);
  const std::string wanted = lowerAscii(trimmed);
  // With "Twin.txt", "tWIN.txt" and "twin.txt" stored, "TWIN.TXT" finds "Twin.txt", since capitals
  // sort first.
  for (std::string_view entry : entries) {
    if (lowerAscii(entry) == wanted) return std::string(entry);
  }
  return std::nullopt;
}

const LibraryFiles::File* LibraryFiles::fileAt(std::string_view path) const {
  for (const File& file : files_) {
    if (file.path == path) return &file;
  }
  return nullptr;
}

IncludeLookup LibraryFiles::read(std::string_view name, std::size_t maxBytes, WorkBudget& budget) {
  IncludeLookup lookup;
  for (char byte : name) lookup.location.push_back(isPathSeparator(byte) ? '/' : byte);

  std::string path;
  for (std::string_view component : componentsOf(name)) {
    // Each component looks through every file, as a directory source lists
    // a folder's entries.
    for (std::size_t i = 0; i < files_.size(); ++i)
      budget.chargeScan(WorkBudget::directoryEntryCost);
    // "." is the folder itself, which only a folder has.
    if (component == ".") {
      // "util.txt/." ends here: a file has no entries, so it cannot be entered with ".".
      if (!path.empty() && entriesIn(path).empty()) return lookup;
      continue;
    }
    const std::optional<std::string> entry = entryNamed(path, component);
    if (!entry) return lookup;
    path = joined(path, *entry);
  }
  // Set once all components are found; the earlier returns keep the name as asked for.
  lookup.location = path;
  const File* file = fileAt(path);
  if (file == nullptr) {
    lookup.status = Status::NotAFile;
  } else if (file->bytes.size() > maxBytes) {
    // With a limit of 100, a file of 100 bytes is found and one of 101 is refused with its bytes
    // left out.
    lookup.status = Status::TooLarge;
  } else {
    lookup.status = Status::Found;
    lookup.bytes = file->bytes;
  }
  return lookup;
}

}  // namespace quorvane::playground
