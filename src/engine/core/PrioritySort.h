#pragma once

#include <algorithm>
#include <iterator>

namespace engine {

// Sorts [first, last) by `priority`, highest first, keeping the order of equal priorities. A
// frame's queued opens and shows are few: moving each into place allocates nothing, where
// std::stable_sort takes a buffer.
template <typename It>
void StableSortByPriority(It first, It last) {
  for (It i = first; i != last; ++i) {
    It j = i;
    while (j != first && std::prev(j)->priority < i->priority) --j;
    if (j != i) std::rotate(j, i, std::next(i));
  }
}

}  // namespace engine
