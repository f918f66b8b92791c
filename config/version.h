// The engine's version text, as the banner and both protocols show it.
#pragma once

inline constexpr const char* VERSION = "3.0 QZ";
