// The console's testing mode.
#pragma once

void testmode();

// The 24 varied middlegame positions that "order" searches (also the
// evaluation's test and benchmark set).
constexpr int ORDER_SUITE_SIZE = 24;
extern const char* const order_suite[ORDER_SUITE_SIZE];
