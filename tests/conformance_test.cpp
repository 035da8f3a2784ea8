// Random code with the exact bytes the host must receive for it, in every
// mode, with "Translate first level" off and on.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "posix/directory_include_source.h"
#include "translation.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

const fs::path corpus = fs::path(QUORVANE_TEST_DATA) / "conformance";

// Binary mode keeps CR and LF as they are in the file, which a byte-for-byte comparison depends
// on. A file that cannot be opened gives an empty string.
std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The name is the stem of the expected files: "exec" stands for exec.txt and exec-transfirst.txt.
struct ModeFile {
  const char* name;
  TranslationMode mode;
};
constexpr ModeFile modeFiles[] = {
    {"exec", TranslationMode::Exec},
    {"plus", TranslationMode::Plus},
    {"assign", TranslationMode::Assign},
    {"linear", TranslationMode::Linear},
};

class Conformance : public ::testing::TestWithParam<std::string> {};

TEST_P(Conformance, EveryModeMatchesByteForByte) {
  const fs::path caseDir = corpus / GetParam();
  const std::string code = readBytes(caseDir / "code.txt");
  DirectoryIncludeSource fixtures((corpus / "fixtures").string());
  testing::Inputs setup;
  // A case without global.txt still passes one global code, an empty one, not an empty list.
  setup.globalCode = {fs::exists(caseDir / "global.txt") ? readBytes(caseDir / "global.txt")
                                                         : std::string()};
  setup.includes = &fixtures;

  // Four modes with the switch off and on make eight expected files for each case.
  for (const ModeFile& modeFile : modeFiles) {
    for (bool transFirst : {false, true}) {
      const std::string name =
          std::string(modeFile.name) + (transFirst ? "-transfirst" : "") + ".txt";
      setup.mode = modeFile.mode;
      setup.transFirst = transFirst;
      EXPECT_EQ(testing::translated(code, setup), readBytes(caseDir / name))
          << GetParam() << "/" << name;
    }
  }
}

std::vector<std::string> casesIn(const std::string& group) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(corpus / group)) {
    names.push_back(group + "/" + entry.path().filename().string());
  }
  // Directory iteration has no defined order; sorting keeps the order of the tests the same
  // everywhere.
  std::sort(names.begin(), names.end());
  return names;
}

// gtest allows only letters, digits and underscores in these names, so "core/abc" becomes
// "core_abc". The case directories' own names have to keep to those characters too.
std::string caseName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  std::replace(name.begin(), name.end(), '/', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Core, Conformance, ::testing::ValuesIn(casesIn("core")), caseName);
INSTANTIATE_TEST_SUITE_P(Full, Conformance, ::testing::ValuesIn(casesIn("full")), caseName);

}  // namespace
}  // namespace quorvane
