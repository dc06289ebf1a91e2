#pragma once
// An INI-form text held in memory and answered by the rules of the platform's profile-string service,
// so that a language file read once gives every later lookup exactly what the service would have given.
// Plain code: the medium builder compiles it too and edits the setup list and the language files by
// these rules, so that the value it reports is the value the program reads.
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class ProfileText {
public:
    // Splits the decoded text of a file into sections and keys the way the service does.
    static ProfileText Parse(const std::wstring& text);

    // What ReadSetupValue gives for the same file: the first section of that name, the first key of that
    // name in it, matching quotes removed, at most 254 characters, trailing blanks removed; empty when
    // anything is missing.
    std::wstring Value(const std::wstring& section, const std::wstring& key) const;
    bool HasSection(const std::wstring& section) const;
    // The key is there with an equals sign (its value may be empty).
    bool HasKey(const std::wstring& section, const std::wstring& key) const;

    // The names of the keys with an equals sign in the first section of that name, in the file's order,
    // each once (the first line of a name is the one read).
    std::vector<std::wstring> KeyNames(const std::wstring& section) const;

    // Where the parsed text says it, for an editor that must change the line the service reads: a line
    // from its first character to the last before its line end, as positions in the parsed text.
    struct Span {
        size_t begin = 0;
        size_t end = 0;
    };
    // The line the service takes the key's value from (the first of that name in the first section of
    // that name, with or without an equals sign).
    std::optional<Span> KeyLine(const std::wstring& section, const std::wstring& key) const;
    // The first section of that name from its header to its last line that is not blank (the header
    // alone for an empty one; nothing for the unnamed section before the first header).
    std::optional<Span> SectionLines(const std::wstring& section) const;
    // Every section of that name and every line of that key in them, for an editor that takes them away.
    std::vector<Span> AllSectionLines(const std::wstring& section) const;
    std::vector<Span> AllKeyLines(const std::wstring& section, const std::wstring& key) const;

private:
    struct Key {
        std::wstring name;
        bool hasValue = false;
        std::wstring value;
        Span line;
    };
    struct Section {
        std::wstring name;
        std::vector<Key> keys;
        std::optional<Span> header;  // none for the keys before the first header
        // The first key of each folded name: a lookup is asked for every text the run shows or logs,
        // and comparing it with every key of a language file cost more than a file's install.
        std::unordered_map<std::wstring, size_t> firstKey;
    };
    const Section* FindSection(const std::wstring& name) const;
    const Key* FindKey(const std::wstring& section, const std::wstring& key) const;

    std::vector<Section> sections_;
    std::unordered_map<std::wstring, size_t> firstSection_;  // by folded name
};
