// The console's testing mode.
#pragma once

void testmode();
