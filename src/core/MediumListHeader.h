#pragma once
// The first line of a medium's list (MEDIUM.SUM), which its signature covers with the rest: what the
// medium is, so that a list signed for one medium cannot be passed off as another's. Plain code, shared
// with the medium builder, which writes it:
//
//     #kupdate-medium 1<TAB>product<TAB>title<TAB>version<TAB>build date (YYYY-MM-DD)
//
// A line of files starts with a hex digit, so the two can never be taken for each other.
#include <string>

struct MediumListHeader {
    std::string product;  // UTF-8, as the builder was given them
    std::string title;
    std::string version;
    std::string built;    // YYYY-MM-DD
};

// The line without its line end. Empty when the product is empty, the date is not YYYY-MM-DD or a
// field holds a tab or a control character (the builder then refuses to write the list). Title and
// version may be empty.
std::string FormatMediumListHeader(const MediumListHeader& header);

// Whether the line is meant as the header: it starts with '#'. A list whose first line does is read by
// ParseMediumListHeader's rules, and its entries start on the second line.
bool LooksLikeMediumListHeader(const std::string& line);

// The line (a byte order mark and a CR before the line end already removed) into its fields. False
// for another tag or format number, a wrong number of fields, an empty product, a date not of the
// form YYYY-MM-DD, or a control character.
bool ParseMediumListHeader(const std::string& line, MediumListHeader& header);
