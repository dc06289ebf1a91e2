#include "core/MediumListHeader.h"

#include <vector>

namespace {

const char kTag[] = "#kupdate-medium 1";

// Title and version may be empty (a SETUP.LST without them is the program's to refuse, by its own
// message); the product may not.
bool IsPlainField(const std::string& field) {
    for (char c : field)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

bool IsDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    const int month = (text[5] - '0') * 10 + (text[6] - '0');
    const int day = (text[8] - '0') * 10 + (text[9] - '0');
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

}  // namespace

std::string FormatMediumListHeader(const MediumListHeader& header) {
    if (header.product.empty()) return {};
    for (const std::string* field : {&header.product, &header.title, &header.version})
        if (!IsPlainField(*field)) return {};
    if (!IsDate(header.built)) return {};
    return std::string(kTag) + '\t' + header.product + '\t' + header.title + '\t' + header.version + '\t' +
           header.built;
}

bool LooksLikeMediumListHeader(const std::string& line) { return !line.empty() && line[0] == '#'; }

bool ParseMediumListHeader(const std::string& line, MediumListHeader& header) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    if (fields.size() != 5 || fields[0] != kTag || fields[1].empty()) return false;
    for (size_t i = 1; i < 4; ++i)
        if (!IsPlainField(fields[i])) return false;
    if (!IsDate(fields[4])) return false;
    header = MediumListHeader{fields[1], fields[2], fields[3], fields[4]};
    return true;
}
