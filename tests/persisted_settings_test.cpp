// The preset record through slots 4 and 5: its byte layout, round trips, and
// short or malformed records, which are read right up to a page that cannot
// be read, so that a byte read past the end would crash the test.
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/plugin/plugin_state.h"
#include "testing/host_driver/host_fixture.h"

namespace quorvane {
namespace {

namespace slot = testing::slot;
using Bytes = std::vector<unsigned char>;

// Takes int so that numbers and characters can be mixed in one list; each value keeps its low
// byte.
Bytes bytes(std::initializer_list<int> values) {
  Bytes out;
  for (int value : values) out.push_back(static_cast<unsigned char>(value));
  return out;
}

Bytes operator+(Bytes left, const std::string& text) {
  left.insert(left.end(), text.begin(), text.end());
  return left;
}

Bytes operator+(Bytes left, const Bytes& right) {
  left.insert(left.end(), right.begin(), right.end());
  return left;
}

// Places a record so that its last byte is the last readable one.
class FencedRecord {
 public:
  // Puts the record against the end of the first of two pages and closes the second to reading.
  // With 4096-byte pages a 16-byte record starts at offset 4080, so reading a 17th byte faults; an
  // empty record starts at the fence itself. A record must fit in one page, or data_ would lie
  // before the mapping.
  explicit FencedRecord(const Bytes& record) {
    page_ = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    memory_ =
        ::mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory_ == MAP_FAILED) throw std::runtime_error("mmap failed");
    ::mprotect(static_cast<char*>(memory_) + page_, page_, PROT_NONE);
    data_ = static_cast<unsigned char*>(memory_) + page_ - record.size();
    if (!record.empty()) std::memcpy(data_, record.data(), record.size());
  }
  ~FencedRecord() { ::munmap(memory_, 2 * page_); }
  unsigned char* data() const { return data_; }

 private:
  std::size_t page_ = 0;
  void* memory_ = nullptr;
  unsigned char* data_ = nullptr;
};

class PersistedSettingsTest : public testing::HostFixture {
 protected:
  void SetUp() override {
    // The base has to load the plug-in first, because create() needs its factory. As the first
    // instance, this one is active.
    HostFixture::SetUp();
    effect = create();
  }

  // The length is given apart from the record, so a test can claim fewer bytes than there are, or
  // a negative count. The memory is unmapped on return, so loading must copy what it keeps.
  void load(const Bytes& record, std::int32_t length) {
    FencedRecord fenced(record);
    slot::loadSettings(effect, fenced.data(), length);
  }
  void load(const Bytes& record) { load(record, static_cast<std::int32_t>(record.size())); }

  std::string globalCode() { return pluginState().globalCode.entry(GlobalCodeMap::keyOf(effect)); }

  HostEffectBase* effect = nullptr;
};

TEST_F(PersistedSettingsTest, SavesSwitchesLittleEndianThenTheGlobalCode) {
  // Four different bytes show the order: 0x01020304 is saved as 4, 3, 2, 1, and -2 below as FE FF
  // FF FF.
  pluginState().translationEnabled = 0x01020304;
  pluginState().loggingEnabled = 1;
  pluginState().translateFirstLevel = 1;
  pluginState().readCommentCodes = -2;
  pluginState().globalCode.setEntry(GlobalCodeMap::keyOf(effect), "x=1;");
  EXPECT_EQ(
      slot::saveSettings(effect),
      bytes({4, 3, 2, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}) + "x=1;" + Bytes{0});

  pluginState().globalCode.setEntry(GlobalCodeMap::keyOf(effect), "");
  // Four switches of 4 bytes and the closing zero: 16 + 1 = 17.
  EXPECT_EQ(slot::saveSettings(effect).size(), 17u);
}

TEST_F(PersistedSettingsTest, RoundTripGivesBackWhatWasSaved) {
  pluginState().translationEnabled = 7;
  pluginState().loggingEnabled = -1;
  pluginState().translateFirstLevel = 1;
  pluginState().readCommentCodes = 0;
  pluginState().globalCode.setEntry(GlobalCodeMap::keyOf(effect), "n=10;\r\nm=[1]");
  const Bytes saved = slot::saveSettings(effect);

  // Every value is changed before loading, so a field that loading leaves out would be noticed.
  pluginState().translationEnabled = 0;
  pluginState().loggingEnabled = 0;
  pluginState().translateFirstLevel = 0;
  pluginState().readCommentCodes = 1;
  pluginState().globalCode.setEntry(GlobalCodeMap::keyOf(effect), "other");
  load(saved);
  EXPECT_EQ(pluginState().translationEnabled, 7);
  EXPECT_EQ(pluginState().loggingEnabled, -1);
  EXPECT_EQ(pluginState().translateFirstLevel, 1);
  EXPECT_EQ(pluginState().readCommentCodes, 0);
  EXPECT_EQ(globalCode(), "n=10;\r\nm=[1]");
  EXPECT_EQ(slot::saveSettings(effect), saved);
}

TEST_F(PersistedSettingsTest, ShortRecordsSetTheSwitchesTheyReach) {
  const Bytes full = bytes({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0});
  struct Case {
    const char* name;
    Bytes record;
    std::int32_t length;
    int switchesRead;
    std::string globalCode;
  };
  // A switch is read while 4 whole bytes remain, up to four switches; the rest is text up to a
  // zero or the end. So 10 bytes give two switches and "ab", and 2 bytes give text alone. A
  // negative length reads nothing.
  const Case cases[] = {
      {"16 bytes", full, 16, 4, ""},
      {"12 bytes", full, 12, 3, ""},
      {"8 bytes", full, 8, 2, ""},
      {"4 bytes", full, 4, 1, ""},
      {"empty", {}, 0, 0, ""},
      {"negative length", full, -5, 0, ""},
      {"10 bytes: text after two switches", bytes({1, 0, 0, 0, 2, 0, 0, 0, 'a', 'b'}), 10, 2, "ab"},
      {"text up to its zero", bytes({1, 0, 0, 0, 2, 0, 0, 0, 'a', 0, 'b'}), 11, 2, "a"},
      {"2 bytes: all text", bytes({'h', 'i'}), 2, 0, "hi"},
      {"text without a zero", full + "abc", 19, 4, "abc"},
  };
  for (const Case& c : cases) {
    // No record holds 90, 91 or 93, so a switch that keeps its value was not read.
    // translateFirstLevel starts at 0 because the 3 in the record is stored as 1.
    pluginState().translationEnabled = 90;
    pluginState().loggingEnabled = 91;
    pluginState().translateFirstLevel = 0;
    pluginState().readCommentCodes = 93;
    // Loading replaces this text even when the record has none left, which leaves the entry empty.
    pluginState().globalCode.setEntry(GlobalCodeMap::keyOf(effect), "before");
    load(c.record, c.length);
    EXPECT_EQ(pluginState().translationEnabled, c.switchesRead >= 1 ? 1 : 90) << c.name;
    EXPECT_EQ(pluginState().loggingEnabled, c.switchesRead >= 2 ? 2 : 91) << c.name;
    EXPECT_EQ(pluginState().translateFirstLevel, c.switchesRead >= 3 ? 1 : 0)
        << c.name << ": 3 counts as on";
    EXPECT_EQ(pluginState().readCommentCodes, c.switchesRead >= 4 ? 4 : 93) << c.name;
    EXPECT_EQ(globalCode(), c.globalCode) << c.name;
  }
}

TEST_F(PersistedSettingsTest, PassiveInstanceLoadsTheSharedSwitches) {
  HostEffectBase* passive = create();
  // The third switch is 0 here, a value that survives loading unchanged; a 3 would be saved again
  // as 1.
  const Bytes record = bytes({7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}) + "p=1" + Bytes{0};
  slot::loadSettings(passive, record);
  EXPECT_EQ(pluginState().translationEnabled, 7);
  EXPECT_EQ(pluginState().globalCode.entry(GlobalCodeMap::keyOf(passive)), "p=1");
  EXPECT_EQ(globalCode(), "") << "the active instance's own code is untouched";
  EXPECT_EQ(slot::saveSettings(passive), record) << "7 is saved again as 7";
}

}  // namespace
}  // namespace quorvane
