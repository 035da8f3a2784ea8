// The work one translation may still do, shared by every stage.
//
// Each stage asks before it does the work or makes the allocation, not
// after, so a translation that would pass a bound ends at once with
// BoundExceeded, having built nothing larger than the bounds allow.
#pragma once

#include <cstddef>

#include "base/bounds.h"

namespace quorvane {

class WorkBudget {
 public:
  explicit WorkBudget(const TranslationBounds& bounds)
      : bounds_(bounds), scanLeft_(bounds.scanBytes) {}

  const TranslationBounds& bounds() const { return bounds_; }

  // Before a text of `size` bytes is built.
  void checkTextSize(std::size_t size) const {
    if (size > bounds_.textSize) throw BoundExceeded("text size bound reached");
  }
  // Before `extra` bytes are added to a text of `size` bytes.
  void checkGrowth(std::size_t size, std::size_t extra) const {
    if (!allowsGrowth(size, extra)) throw BoundExceeded("text size bound reached");
  }
  bool allowsGrowth(std::size_t size, std::size_t extra) const {
    return size <= bounds_.textSize && extra <= bounds_.textSize - size;
  }

  // What a stage does for each item it handles (a rewrite at a hit, a macro
  // call, a statement kept in view) costs about as much time as reading
  // this many bytes, and is charged so.
  static constexpr std::size_t itemCost = 32;

  // Before a stage reads `bytes` bytes.
  void chargeScan(std::size_t bytes) {
    if (bytes > scanLeft_) throw BoundExceeded("scan bound reached");
    scanLeft_ -= bytes;
  }
  // Before a stage handles one more item, or `count` more.
  void chargeItem() { chargeScan(itemCost); }
  void chargeItems(std::size_t count) {
    if (count > scanLeft_ / itemCost) throw BoundExceeded("scan bound reached");
    scanLeft_ -= count * itemCost;
  }

  // Before a stage takes `bytes` of fresh memory: the system's first touch
  // of each page costs about as much as reading the page four times.
  static constexpr std::size_t memoryCost = 4;
  void chargeMemory(std::size_t bytes) {
    if (bytes > scanLeft_ / memoryCost) throw BoundExceeded("scan bound reached");
    scanLeft_ -= memoryCost * bytes;
  }

  // An #include lookup, found or not, costs a handful of system calls and
  // the listing of a small directory: about as much time as reading this
  // many bytes.
  static constexpr std::size_t lookupCost = 64 * 1024;
  // Each entry of a directory listed to find a name in it.
  static constexpr std::size_t directoryEntryCost = 512;

  // The bytes read so far, and those it may still read.
  std::size_t scanned() const { return bounds_.scanBytes - scanLeft_; }
  std::size_t scanLeft() const { return scanLeft_; }

 private:
  TranslationBounds bounds_;
  std::size_t scanLeft_;
};

}  // namespace quorvane
