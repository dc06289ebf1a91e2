#include "SetupList.h"

#include <string>

#include "FileIo.h"
#include "IniText.h"

namespace mkmedium {
namespace {

bool IsYes(const std::optional<std::string>& value)
{
    if (!value) return false;
    std::string v = *value;
    for (char& c : v)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 'a' - 'A');
    return v == "1" || v == "yes" || v == "true";
}

std::uintmax_t NumberOr0(const std::optional<std::string>& value)
{
    if (!value) return 0;
    std::uintmax_t n = 0;
    for (char c : *value) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + static_cast<std::uintmax_t>(c - '0');
    }
    return n;
}

}  // namespace

SetupListEdit EditSetupList(const Bytes& original, std::uintmax_t dataBytes, const std::string& shownName)
{
    // The driver adds up to 50,000,000 for the backup to AddSizes, all in signed 32 bits.
    constexpr std::uintmax_t kLargest = 2147483647u - 50000000u;
    IniText ini(original, shownName);
    const bool keep = IsYes(ini.Value("mkmedium", "KeepAddSizes"));
    if (!keep && dataBytes > kLargest)
        throw MediumError(shownName + ": the data of the medium expand to " + std::to_string(dataBytes) +
                          " bytes, more than the update program can count (AddSizes at most " +
                          std::to_string(kLargest) + ")");
    SetupListEdit result;
    if (keep) result.kept = NumberOr0(ini.Value("Setup", "AddSizes"));
    ini.RemoveSection("mkmedium");
    if (!keep) ini.Set("Setup", "AddSizes", std::to_string(dataBytes));
    result.text = ini.ToBytes();
    return result;
}

}  // namespace mkmedium
