// Text diagrams of the position.
#pragma once

void showboard();
void showbitboards();
