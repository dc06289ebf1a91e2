#pragma once
// An INI-form text held in memory and answered by the rules of the platform's profile-string service,
// so that a language file read once gives every later lookup exactly what the service would have given.
#include <string>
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

private:
    struct Key {
        std::wstring name;
        bool hasValue = false;
        std::wstring value;
    };
    struct Section {
        std::wstring name;
        std::vector<Key> keys;
    };
    const Section* FindSection(const std::wstring& name) const;
    const Key* FindKey(const std::wstring& section, const std::wstring& key) const;

    std::vector<Section> sections_;
};
