// #include names found in a real directory as the host's file system finds
// them: case-insensitively and without trailing dots and spaces, with the
// checks on links and file types kept.
#include "posix/directory_include_source.h"

#include <filesystem>
#include <string>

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
  };
  for (const Case& c : cases) {
    const IncludeLookup lookup = library.includes().read(c.name, 100);
    EXPECT_EQ(lookup.status, c.status) << c.name;
    EXPECT_EQ(lookup.bytes, c.bytes) << c.name;
  }
  EXPECT_EQ(library.includes().read("sub/lib.TXT", 100).location,
            (library.path() / "Sub/Lib.txt").string());
}

}  // namespace
}  // namespace quorvane
