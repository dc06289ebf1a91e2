#include "Listing.h"

#include <map>
#include <utility>

namespace mkmedium {
namespace {

std::string Padded(std::string text, std::size_t width)
{
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string Number(std::uintmax_t n)
{
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace

std::string ListingText(const MediumSummary& summary)
{
    std::string text;
    std::size_t width = 0;
    for (const InstalledFile& file : summary.installed) width = std::max(width, file.mediumPath.size());
    for (const InstalledFile& file : summary.installed)
        text += Padded(file.destination, 28) + " " + Padded(file.mediumPath, width) + "  " +
                (file.compressed ? "compressed" : "as is     ") + "  " + Number(file.size) + " bytes" +
                (file.condition.empty() ? "" : "  (" + file.condition + ")") + "\n";
    return text + TotalsText(summary);
}

std::string TotalsText(const MediumSummary& summary)
{
    // Per destination and type, in the order of the rows.
    std::vector<std::pair<std::string, std::string>> order;
    std::map<std::pair<std::string, std::string>, std::pair<std::size_t, std::uintmax_t>> totals;
    std::uintmax_t all = 0;
    for (const InstalledFile& file : summary.installed) {
        const auto key = std::make_pair(file.destination, file.type);
        auto [it, added] = totals.emplace(key, std::make_pair(std::size_t(0), std::uintmax_t(0)));
        if (added) order.push_back(key);
        ++it->second.first;
        it->second.second += file.size;
        all += file.size;
    }
    std::string text;
    for (const auto& key : order) {
        const auto& [count, bytes] = totals[key];
        text += "  " + Padded(key.second, 5) + " into " + Padded(key.first, 28) + " " + std::to_string(count) +
                (count == 1 ? " file,  " : " files, ") + Number(bytes) + " bytes\n";
    }
    text += "  installed: " + std::to_string(summary.installed.size()) + " files, " + Number(all) + " bytes";
    text += summary.addSizesKept ? "; AddSizes=" + Number(summary.addSizes) + " kept from the template\n"
                                 : " (AddSizes)\n";
    // The run asks for up to 50,000,000 bytes more when the user wants a backup.
    text += "  needed on the destination drive: " + Number(summary.addSizes) + " bytes, with a backup up to " +
            Number(summary.addSizes + 50000000u) + " bytes\n";
    return text;
}

}  // namespace mkmedium
