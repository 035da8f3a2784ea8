// #include names found in a real directory as the host's file system finds
// them: case-insensitively and without trailing dots and spaces, with the
// checks on links and file types kept.
#include "posix/directory_include_source.h"

#include <fcntl.h>
#include <stdio.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "testing/includes/temp_library.h"

namespace quorvane {
namespace {

using Status = IncludeLookup::Status;
using testing::TempLibrary;

TEST(DirectoryIncludeSource, FindsEachComponentAsTheHostsFileSystemWould) {
  TempLibrary library;
  library.write("util.txt", "u");
  library.write("Sub/Lib.txt", "l");
  library.write("twin.txt", "lower");
  library.write("Twin.txt", "upper");
  library.write("tWIN.txt", "mixed");
  library.write("dotted.txt.", "exact");
  library.write("dotted.txt", "trimmed");
  TempLibrary::writeAt(library.outside() / "secret.txt", "secret");
  std::filesystem::create_symlink("../secret.txt", library.path() / "up.txt");

  struct Case {
    std::string name;
    Status status;
    std::string bytes;
  };
  const Case cases[] = {
      {"UTIL.TXT", Status::Found, "u"},
      {"util.txt.", Status::Found, "u"},  // trailing dots and spaces dropped
      {"Util.Txt . .", Status::Found, "u"},
      {"sub\\LIB.TXT", Status::Found, "l"},  // every component
      {"SUB. /lib.txt", Status::Found, "l"},
      {"twin.txt", Status::Found, "lower"},  // the exact name first
      {"tWIN.txt", Status::Found, "mixed"},
      {"TWIN.TXT", Status::Found, "upper"},  // else the first in byte order
      {"dotted.txt.", Status::Found, "exact"},
      {"DOTTED.TXT.", Status::Found, "trimmed"},
      {"UP.TXT", Status::Refused, ""},  // a link out stays refused
      {"...", Status::Missing, ""},     // nothing left of the name
      {"util", Status::Missing, ""},
      {"UTIL.TXT/x", Status::Missing, ""},
      {"sub", Status::NotAFile, ""},
      {".", Status::NotAFile, ""},  // the library directory itself
      {"./util.txt", Status::Found, "u"},
  };
  WorkBudget budget{TranslationBounds{}};
  for (const Case& c : cases) {
    const IncludeLookup lookup = library.includes().read(c.name, 100, budget);
    EXPECT_EQ(lookup.status, c.status) << c.name;
    EXPECT_EQ(lookup.bytes, c.bytes) << c.name;
  }
  EXPECT_EQ(library.includes().read("sub/lib.TXT", 100, budget).location,
            (library.path() / "Sub/Lib.txt").string());
}

// The case-insensitive search lists only directories inside the library: a
// link to a large directory outside is refused before anything in it is
// listed, which the budget, charged for every entry listed, shows.
TEST(DirectoryIncludeSource, ListsNothingOutsideTheLibrary) {
  TempLibrary library;
  for (int i = 0; i < 2000; ++i) {
    TempLibrary::writeAt(library.outside() / "many" / ("f" + std::to_string(i)), "");
  }
  std::filesystem::create_symlink(library.outside() / "many", library.path() / "many");
  std::filesystem::create_symlink("../many", library.path() / "near");
  for (const char* name : {"MANY/F1", "many/F1", "NEAR/F1", "near/F1"}) {
    WorkBudget budget{TranslationBounds{}};
    EXPECT_EQ(library.includes().read(name, 100, budget).status, Status::Refused) << name;
    EXPECT_LT(budget.scanned(), 100 * WorkBudget::directoryEntryCost) << name;
  }
}

// A subdirectory swapped for a link to outside, over and over, while
// includes run: every read is the file inside or fails, never the one
// outside.
TEST(DirectoryIncludeSource, ASwapBetweenTheStepsLeadsNowhereOutside) {
  TempLibrary library;
  library.write("sub/x.txt", "inside");
  library.write("sub/deeper/x.txt", "inside");
  TempLibrary::writeAt(library.outside() / "elsewhere/x.txt", "outside");
  TempLibrary::writeAt(library.outside() / "elsewhere/deeper/x.txt", "outside");
  const std::filesystem::path sub = library.path() / "sub";
  const std::filesystem::path link = library.path() / "swap";
  std::filesystem::create_symlink(library.outside() / "elsewhere", link);

  std::atomic<bool> done{false};
  std::thread swapper([&] {
    while (!done) ::renameat2(AT_FDCWD, sub.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
  });
  int inside = 0;
  int outside = 0;
  for (int i = 0; i < 4000; ++i) {
    WorkBudget budget{TranslationBounds{}};
    for (const char* name : {"sub/x.txt", "SUB/x.txt", "sub/deeper/x.txt"}) {
      const IncludeLookup lookup = library.includes().read(name, 100, budget);
      inside += lookup.bytes == "inside";
      outside += lookup.bytes == "outside";
    }
  }
  done = true;
  swapper.join();
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, 0);  // the swaps left the walk some reads that went through
}

}  // namespace
}  // namespace quorvane
