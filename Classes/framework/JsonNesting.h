#pragma once

// How deeply JSON text nests, found without parsing it: the game and the backend both refuse a
// text nested deeper than their limit before they parse it, since copying and writing a parsed
// document back are recursive.

#include <string_view>

// The deepest nesting of arrays and objects in text (brackets inside strings do not count; a
// malformed text is measured all the same and fails its parse later).
int jsonNestingDepth(std::string_view text);
