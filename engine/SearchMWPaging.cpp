#include "engine/SearchMWPaging.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "foundation/TextHelpers.h"

void CMultiWordLists::Append(const CMultiWordLists& other) {
  keys.insert(keys.end(), other.keys.begin(), other.keys.end());
  lines.insert(lines.end(), other.lines.begin(), other.lines.end());
  ids.insert(ids.end(), other.ids.begin(), other.ids.end());
}

namespace {

// Keeps the elements at `positions`, in that order.
void Select(CMultiWordLists& lists, const std::vector<std::size_t>& positions) {
  CMultiWordLists page;
  page.keys.reserve(positions.size());
  page.lines.reserve(positions.size());
  page.ids.reserve(positions.size());
  for (std::size_t i : positions) {
    page.keys.push_back(std::move(lists.keys[i]));
    page.lines.push_back(std::move(lists.lines[i]));
    page.ids.push_back(std::move(lists.ids[i]));
  }
  lists = std::move(page);
}

}  // namespace

void PageMultiWordResults(CMultiWordLists& lists, bool up, const std::string& startId,
                          const std::string& userStartId, int count) {
  const std::size_t size = lists.Size();
  const auto firstOf = [&](const std::string& id) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < size; ++i)
      if (lists.ids[i] == id) return i;
    return std::nullopt;
  };
  const auto lastOf = [&](const std::string& id) -> std::optional<std::size_t> {
    for (std::size_t i = size; i-- > 0;)
      if (lists.ids[i] == id) return i;
    return std::nullopt;
  };
  const std::optional<std::size_t> none;

  std::vector<std::size_t> page;
  if (up) {
    std::size_t from = 0;
    std::unordered_set<std::string_view> before;
    if (LeadingNumber(startId, INT32_MAX, NumberRule::kAtol) != 0 || !userStartId.empty()) {
      // The client sends the last dictionary id and the last user id it
      // showed; the page goes on after the later of the two.
      const auto a = firstOf(startId);
      const auto b = userStartId.empty() ? none : firstOf(userStartId);
      if (!a && !b) {
        Select(lists, {});
        return;
      }
      const std::size_t match = std::max(a.value_or(0), b.value_or(0));
      for (std::size_t i = 0; i <= match; ++i) before.insert(lists.ids[i]);
      from = match + 1;
    }
    for (std::size_t i = from; i < size && count > 0 && page.size() < static_cast<std::size_t>(count); ++i)
      if (!before.contains(lists.ids[i])) page.push_back(i);
  } else {
    // The client sends the first dictionary id and the first user id it
    // showed; the page goes back from the earlier of the two.
    const auto a = lastOf(startId);
    const auto b = userStartId.empty() ? none : lastOf(userStartId);
    if (!a && !b) {
      Select(lists, {});
      return;
    }
    const std::size_t match = std::min(a.value_or(size), b.value_or(size));
    std::unordered_set<std::string_view> after;
    for (std::size_t i = match; i < size; ++i) after.insert(lists.ids[i]);
    for (std::size_t i = match; i-- > 0;) {
      if (count >= 0 && page.size() >= static_cast<std::size_t>(count)) break;
      if (!after.contains(lists.ids[i])) page.push_back(i);
    }
  }
  Select(lists, page);
}
