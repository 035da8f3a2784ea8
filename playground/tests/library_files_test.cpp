// The playground's library files find a name exactly as the command-line
// tool's directory source finds it on disk: the same files, asked for by
// the same names, give the same answer from both.
#include "playground/wasm/library_files.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/work_budget.h"
#include "testing/includes/temp_library.h"

namespace quorvane::playground {
namespace {

using Status = IncludeLookup::Status;

TEST(LibraryFiles, FindEveryNameAsTheDirectorySourceDoes) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"util.txt", "u"},        {"Sub/Lib.txt", "l"},       {"Sub/deeper/x.txt", "x"},
      {"twin.txt", "lower"},    {"Twin.txt", "upper"},      {"tWIN.txt", "mixed"},
      {"dotted.txt.", "exact"}, {"dotted.txt", "trimmed"},  {"big.txt", std::string(101, 'b')},
      {"spaced .txt", "s"},     {"UPPER/CASE.TXT", "upper"}};
  testing::TempLibrary disk;
  LibraryFiles memory;
  for (const auto& [name, bytes] : files) {
    disk.write(name, bytes);
    memory.add(name, bytes);
  }

  const std::string names[] = {
      "util.txt",      "UTIL.TXT",      "util.txt.",        "Util.Txt . .",
      "sub\\LIB.TXT",  "SUB. /lib.txt", "sub//lib.txt",     "./util.txt",
      "sub/./lib.txt", "util.txt/.",    "twin.txt",         "tWIN.txt",
      "TWIN.TXT",      "dotted.txt.",   "DOTTED.TXT.",      "dotted.txt",
      "...",           "util",          "UTIL.TXT/x",       "sub",
      "sub/",          "sub/deeper",    "SUB/DEEPER/X.TXT", "big.txt",
      "spaced .txt",   "SPACED .TXT ",  "upper/case.txt",   "nothing/util.txt",
      "sub/util.txt",  "util.txt\\",
  };
  WorkBudget budget{TranslationBounds{}};
  for (const std::string& name : names) {
    const IncludeLookup expected = disk.includes().read(name, 100, budget);
    const IncludeLookup found = memory.read(name, 100, budget);
    EXPECT_EQ(found.status, expected.status) << name;
    EXPECT_EQ(found.bytes, expected.bytes) << name;
    // Where it was found, as a path below the library ("." components are
    // the folder itself, which the playground leaves out).
    if (expected.status != Status::Missing) {
      std::string path = expected.location;
      for (std::size_t dot = path.find("/./"); dot != std::string::npos; dot = path.find("/./")) {
        path.erase(dot, 2);
      }
      EXPECT_EQ(disk.path().string() + "/" + found.location, path) << name;
    }
  }
}

TEST(LibraryFiles, NamesTheFileAsStoredAndAMissingOneAsAsked) {
  LibraryFiles memory;
  memory.add("Sub\\Lib.txt", "first");
  memory.add("sub/lib.txt", "other");
  memory.add("Sub/Lib.txt", "replaced");
  WorkBudget budget{TranslationBounds{}};
  EXPECT_EQ(memory.read("SUB/LIB.TXT", 100, budget).location, "Sub/Lib.txt");
  EXPECT_EQ(memory.read("SUB/LIB.TXT", 100, budget).bytes, "replaced");
  EXPECT_EQ(memory.read("sub\\lib.txt", 100, budget).bytes, "other");
  EXPECT_EQ(memory.read("no\\such.txt", 100, budget).location, "no/such.txt");
}

}  // namespace
}  // namespace quorvane::playground
