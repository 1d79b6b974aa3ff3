#pragma once
// `tanwick deliver --now`, for trying a delivery out: every pending notification a clock
// fires becomes due at `nowSeconds`, so the delivery that follows shows them all at once.
// A repeating one goes on from there as if it had fired at its time.
#include "platform/notifications/notification_store.hpp"

// How many became due.
size_t makePendingDueNow(twk::NotificationStore& store, double nowSeconds);
