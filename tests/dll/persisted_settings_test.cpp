// The real DLL's preset record through slots 4 and 5: layout, round trip,
// and short or malformed records, placed so that their last byte is the last
// readable one, so that a read past the end would crash the test.
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "plugin_fixture.h"
#include "winload/loader/machine_call.h"

namespace quorvane::dll_testing {
namespace {

using Bytes = std::vector<unsigned char>;

// Takes the left side by value and extends that copy, so a shared constant such as a record's
// prefix is not changed. No terminating zero is added; a record that needs one appends it
// explicitly.
Bytes operator+(Bytes left, const std::string& text) {
  left.insert(left.end(), text.begin(), text.end());
  return left;
}

// The record at the end of a readable page that an unreadable one follows.
class FencedRecord {
 public:
  // Maps two pages and closes the second. With 4096-byte pages, a 16-byte record starts at offset
  // 4080 and ends exactly at the boundary. The record must fit in one page. An empty one has its
  // address on the closed page, so reading even one byte of it crashes.
  explicit FencedRecord(const Bytes& record) {
    page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    memory_ = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    mprotect(static_cast<char*>(memory_) + page_, page_, PROT_NONE);
    data_ = static_cast<unsigned char*>(memory_) + page_ - record.size();
    if (!record.empty()) std::memcpy(data_, record.data(), record.size());
  }
  // Unmaps both pages, so the address is valid only while the object lives.
  ~FencedRecord() { munmap(memory_, 2 * page_); }
  std::uint32_t address() const { return winload::addressOf(data_); }

 private:
  std::size_t page_ = 0;
  void* memory_ = nullptr;
  unsigned char* data_ = nullptr;
};

class PersistedSettings : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    effect = create();
  }

  // The length is separate from the record so that a case can state one that does not match it; -5
  // is passed on with its bits unchanged. The memory is gone when this returns, so a pointer kept
  // into the record would fail when the settings are saved later.
  void loadFenced(const Bytes& record, std::int32_t length) {
    const FencedRecord fenced(record);
    winload::callThiscall("slot 4 (loadSettings)", slot(effect, 4), effect,
                          {fenced.address(), static_cast<std::uint32_t>(length)});
  }

  Effect effect = 0;
};

TEST_F(PersistedSettings, SavesSwitchesLittleEndianThenTheGlobalCode) {
  setSwitches(effect, {.translation = 0x01020304,
                       .logging = 1,
                       .firstLevel = 9,
                       .commentCodes = -2,
                       .globalCode = "x=1;"});
  // Four switches of 4 bytes, low byte first, then 4 bytes of text and a zero: 16 + 4 + 1 = 21.
  // The value -2 is stored as FE FF FF FF.
  EXPECT_EQ(saveSettings(effect),
            (Bytes{4, 3, 2, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF} + "x=1;" +
             std::string(1, '\0')))
      << "21 bytes; a nonzero first-level switch is saved as 1";
  setSwitches(effect, {});
  // With no global code its terminating zero is still written: 16 + 1 = 17.
  EXPECT_EQ(saveSettings(effect).size(), 17u);
}

TEST_F(PersistedSettings, RoundTripGivesBackWhatWasSaved) {
  setSwitches(effect, {.translation = 7,
                       .logging = -1,
                       .firstLevel = 1,
                       .commentCodes = 0,
                       .globalCode = "n=10;\r\nm=[1]"});
  const Bytes saved = saveSettings(effect);
  // Replaces every setting first, so the comparison cannot succeed if the load does nothing.
  setSwitches(effect, {.globalCode = "other"});
  loadSettings(effect, saved);
  EXPECT_EQ(saveSettings(effect), saved);
}

TEST_F(PersistedSettings, ShortRecordsSetTheSwitchesTheyReach) {
  const Bytes full = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
  struct Case {
    const char* name;
    Bytes record;
    std::int32_t length;
    int switchesRead;
    std::string globalCode;
  };
  // A switch is read while four whole bytes remain, and what is left after that is text: 10 bytes
  // give two switches and "ab", 2 bytes give no switch and "hi". Text ends at its zero or at the
  // given length, whichever comes first.
  const Case cases[] = {
      {"16 bytes", full, 16, 4, ""},
      {"12 bytes", full, 12, 3, ""},
      {"8 bytes", full, 8, 2, ""},
      {"4 bytes", full, 4, 1, ""},
      {"empty", {}, 0, 0, ""},
      {"negative length", full, -5, 0, ""},
      {"10 bytes: text after two switches", {1, 0, 0, 0, 2, 0, 0, 0, 'a', 'b'}, 10, 2, "ab"},
      {"text up to its zero", {1, 0, 0, 0, 2, 0, 0, 0, 'a', 0, 'b'}, 11, 2, "a"},
      {"2 bytes: all text", {'h', 'i'}, 2, 0, "hi"},
      {"text without a zero", full + "abc", 19, 4, "abc"},
  };
  for (const Case& c : cases) {
    // Starting values that differ from those in the records show which switches were read and
    // which kept their old value. The text "before" must vanish in every case, even for an empty
    // or negative length.
    setSwitches(effect, {.translation = 90,
                         .logging = 91,
                         .firstLevel = 0,
                         .commentCodes = 93,
                         .globalCode = "before"});
    loadFenced(c.record, c.length);
    const Record now = recordOf(saveSettings(effect));
    EXPECT_EQ(now.translation, c.switchesRead >= 1 ? 1 : 90) << c.name;
    EXPECT_EQ(now.logging, c.switchesRead >= 2 ? 2 : 91) << c.name;
    EXPECT_EQ(now.firstLevel, c.switchesRead >= 3 ? 1 : 0) << c.name << ": 3 counts as on";
    EXPECT_EQ(now.commentCodes, c.switchesRead >= 4 ? 4 : 93) << c.name;
    EXPECT_EQ(now.globalCode, c.globalCode) << c.name;
  }
}

TEST_F(PersistedSettings, PassiveInstanceLoadsTheSharedSwitchesAndItsOwnCode) {
  // The fixture has already created an instance, so this second one is the passive one. Loading
  // through it and then saving from the first shows what the two have in common.
  const Effect passive = create();
  const Bytes record = bytesOf({.translation = 7, .globalCode = "p=1"});
  loadSettings(passive, record);
  EXPECT_EQ(saveSettings(passive), record) << "7 is saved again as 7";
  const Record active = recordOf(saveSettings(effect));
  EXPECT_EQ(active.translation, 7) << "the switches are shared";
  EXPECT_EQ(active.globalCode, "") << "the global code is each instance's own";
}

}  // namespace
}  // namespace quorvane::dll_testing
