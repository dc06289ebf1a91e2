#include "runstate/Progress.h"

namespace {

class NoView final : public ProgressView {
public:
    void ShowHeading(const std::wstring&) override {}
    void ShowFile(const std::wstring&) override {}
    void NoteFile(const std::wstring&) override {}
    void ShowFraction(float, bool) override {}
    void BringToFront() override {}
};

NoView g_noView;
ProgressView* g_view = &g_noView;

}  // namespace

ProgressView& ProgressDisplay() { return *g_view; }

void SetProgressView(ProgressView* view) { g_view = view ? view : &g_noView; }

std::optional<float> ProgressFraction(int64_t done, int64_t total) {
    if (total == 0) return std::nullopt;
    return static_cast<float>(static_cast<double>(done) / static_cast<double>(total));
}
