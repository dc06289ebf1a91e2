#pragma once
// What the engine shows while it works, and the one place it shows it through. The engine never
// reaches a window: the sequence hands it the copy dialog's view at start-up, tests hand it their own.
#include <cstdint>
#include <optional>
#include <string>

class ProgressView {
public:
    virtual ~ProgressView() = default;
    // What is being done, over the file's name ("Checking file:", "Copying file:").
    virtual void ShowHeading(const std::wstring& text) = 0;
    // The file being worked on, repainted at once; empty clears it.
    virtual void ShowFile(const std::wstring& path) = 0;
    // The file the run is at, not painted yet: shown by the next ShowFile, or before any box is shown,
    // so that a question is asked with its file on view when the label is brought up to date only
    // every few files.
    virtual void NoteFile(const std::wstring& path) = 0;
    // The share of the work done, 0 to 1. `exact` shows 0 % and 100 % as they are; otherwise the bar
    // keeps between 1 % and 99 % while work remains.
    virtual void ShowFraction(float fraction, bool exact = false) = 0;
    // Puts the view in front of the run's other windows again, when something has come over it.
    virtual void BringToFront() = 0;
};

// The view the engine reports to; one that shows nothing until a view is handed over.
ProgressView& ProgressDisplay();
// Hands the engine a view (nullptr: nothing is shown). The caller keeps it alive while it is handed.
void SetProgressView(ProgressView* view);

// done / total as the bar shows it; nothing for a zero total (the quotient would be no number), and
// then the bar keeps what it shows.
std::optional<float> ProgressFraction(int64_t done, int64_t total);
