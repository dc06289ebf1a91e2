#pragma once
// The data types of the update, in the order they are installed: the one table that the update
// sequence, the path-room check, the medium builder and the benchmark all read. Plain data, so that
// tools built for other platforms can include it too.

struct DataType {
    const wchar_t* Subdir;        // under the data root, with backslash; empty: the application directory itself
    const wchar_t* InstalledExt;  // the extension of the installed file
    const wchar_t* MediumExt;     // the extension on the medium; ending in '_': stored LZ-compressed
    bool NeedsNewerApp;           // installed only into an application newer than version 3.6
    bool NeedsSiblingTool;        // installed only where the sibling tool is installed too
};

inline constexpr DataType kDataTypes[] = {
    {L"", L".htm", L".htm", false, false},
    {L"", L".txt", L".txt", false, false},
    {L"data\\powders\\", L".pro", L".pr_", false, false},
    {L"data\\powders\\", L".bpw", L".bp_", false, false},
    {L"data\\calibers\\", L".vol", L".vo_", false, false},
    {L"data\\bullets\\", L".bul", L".bu_", false, false},
    {L"data\\weapons\\", L".gun", L".gu_", false, false},
    {L"data\\targets\\", L".wmf", L".wm_", false, false},
    {L"data\\targets\\", L".tgt", L".tg_", false, false},
    {L"data\\pictures\\", L".jpg", L".jpg", false, false},
    {L"data\\pictures\\propell\\", L".jpg", L".jpg", true, false},
    {L"data\\drag\\", L".drg", L".dr_", false, true},
    {L"data\\wind\\", L".wif", L".wif", false, true},
    {L"data\\user\\", L".gpy", L".gp_", false, true},
};

// Whether the medium stores files of this type LZ-compressed.
constexpr bool IsCompressedOnMedium(const DataType& type) {
    const wchar_t* ext = type.MediumExt;
    while (*ext) ++ext;
    return ext != type.MediumExt && ext[-1] == L'_';
}
