#include "translate/chain.h"

#include <utility>

namespace quorvane {

void chainPass(std::vector<std::string>& list) {
  // A new list per pass: erasing consumed elements from the middle would make
  // a pass quadratic in the statement count.
  std::vector<std::string> grouped;
  grouped.reserve(list.size() / 3 + 1);

  std::size_t i = 0;
  for (; i + 3 <= list.size(); i += 3) {
    std::string group;
    group.reserve(list[i].size() + list[i + 1].size() + list[i + 2].size() + 9);
    group.append("exec3(").append(list[i]).append(",").append(list[i + 1])
        .append(",").append(list[i + 2]).append(")");
    grouped.push_back(std::move(group));
  }
  if (list.size() - i == 2) {
    std::string group;
    group.reserve(list[i].size() + list[i + 1].size() + 8);
    group.append("exec2(").append(list[i]).append(",").append(list[i + 1]).append(")");
    grouped.push_back(std::move(group));
  } else if (list.size() - i == 1) {
    grouped.push_back(std::move(list[i]));
  }
  list.swap(grouped);
}

std::string chainToOne(std::vector<std::string> list) {
  while (list.size() > 1) chainPass(list);
  return list.empty() ? std::string() : std::move(list.front());
}

}  // namespace quorvane
