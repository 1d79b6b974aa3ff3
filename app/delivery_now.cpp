#include "app/delivery_now.hpp"

size_t makePendingDueNow(twk::NotificationStore& store, double nowSeconds) {
  size_t count = 0;
  std::ignore = store.inTransaction([&]() -> twk::NotificationStoreResult {  // logged by the store
    for (auto entry : store.pending()) {
      if (!entry.nextFireDate || *entry.nextFireDate <= nowSeconds) continue;
      entry.nextFireDate = nowSeconds;
      TWK_TRY(store.putPending(entry));
      ++count;
    }
    return {};
  });
  return count;
}
