// What the engine prints around its console at every start.
#pragma once

#include <string>

const std::string BANNER =
    "\n===========================\n"
    "Tarvo 3.0 QZ chess engine\n"
    "===========================\n\n";
const std::string PROMPT = "\nType test to enter in testing mode\nType quit to exit\nTarvo> ";
const std::string BYE = "\nBye!!\n";
