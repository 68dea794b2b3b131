// Small helpers for the UTF-8 texts of brimport: decoding code points, folding case
// and accents for comparisons, trimming, cutting by characters.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace brimport {

// The code points of a UTF-8 text (an invalid byte stands for itself as U+FFFD).
std::vector<char32_t> CodePoints(std::string_view text);
std::string FromCodePoints(const std::vector<char32_t>& points);
std::size_t CharCount(std::string_view text);
// The first `count` characters.
std::string CutChars(std::string_view text, std::size_t count);

// Blanks (space, tab, no-break space) removed at both ends.
std::string Trim(std::string_view text);
// Lower case for ASCII and for the letters of Latin-1 (É, Ü ...), for headings.
std::string FoldCase(std::string_view text);
// Whether the folded text is one of the words of the list.
bool In(const std::string& folded, std::initializer_list<const char*> list);
// Lower case with the accents of Latin letters dropped and every run of characters
// that are neither letters nor digits made one blank: names compared leniently
// ("Müller" and "MULLER", "Dvořák" and "Dvor?k" both fold to one form).
std::string FoldName(std::string_view text);

// Splits at runs of blanks.
std::vector<std::string> Words(std::string_view text);

}  // namespace brimport
