#pragma once
// Drives the modal dialogs of a test from inside their own message loop: a thread timer runs the
// steps in order, each one as soon as a visible, enabled window of this thread holds the control the
// step names. Actions post their input, as a user's would arrive, so no handler runs inside the timer.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class UiScript {
public:
    using Action = std::function<void(HWND dialog)>;

    UiScript() = default;
    UiScript(const UiScript&) = delete;
    UiScript& operator=(const UiScript&) = delete;
    ~UiScript() {
        Stop();
        // A script that gave up ended the modal loop with a quit request; it must not reach the next one.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }

    // afterMs: the step waits at least that long after the one before it (input needs its time to be
    // taken, and the agreement's timer ticks every 100 ms).
    UiScript& When(int controlId, Action action, DWORD afterMs = 0) {
        steps_.push_back({controlId, std::move(action), afterMs});
        return *this;
    }

    void Start(DWORD timeoutMs = 20000) {
        Active() = this;
        deadline_ = GetTickCount64() + timeoutMs;
        lastStep_ = GetTickCount64();
        timer_ = SetTimer(nullptr, 0, 30, &UiScript::Tick);
    }

    void Stop() {
        if (timer_) KillTimer(nullptr, timer_);
        timer_ = 0;
        if (Active() == this) Active() = nullptr;
    }

    bool Done() const { return next_ == steps_.size(); }
    bool TimedOut() const { return timedOut_; }
    size_t StepsRun() const { return next_; }

    // The visible, enabled top-level window of this thread that holds the control, or nullptr.
    static HWND FindDialogWith(int controlId) {
        std::pair<int, HWND> state(controlId, nullptr);
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND w, LPARAM p) -> BOOL {
                auto* s = reinterpret_cast<std::pair<int, HWND>*>(p);
                if (IsWindowVisible(w) && IsWindowEnabled(w) && GetDlgItem(w, s->first)) {
                    s->second = w;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&state));
        return state.second;
    }

    // Common actions.
    static Action Click(int id) {
        return [id](HWND dlg) {
            PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
        };
    }
    // A key press as the keyboard delivers it: to the control that has the focus.
    static Action Key(UINT vk) {
        return [vk](HWND dlg) {
            HWND target = GetFocus();
            if (!target || (target != dlg && !IsChild(dlg, target))) target = dlg;
            UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
            PostMessageW(target, WM_KEYDOWN, vk, 1 | (scan << 16));
            PostMessageW(target, WM_KEYUP, vk, 1 | (scan << 16) | 0xC0000000u);
        };
    }
    static Action CloseBox() {
        return [](HWND dlg) { PostMessageW(dlg, WM_SYSCOMMAND, SC_CLOSE, 0); };
    }
    static Action SetText(int id, std::wstring text) {
        return [id, text](HWND dlg) { SetWindowTextW(GetDlgItem(dlg, id), text.c_str()); };
    }
    static Action Then(Action a, Action b) {
        return [a, b](HWND dlg) {
            a(dlg);
            b(dlg);
        };
    }

private:
    struct Step {
        int controlId;
        Action action;
        DWORD afterMs;
    };

    static UiScript*& Active() {
        static UiScript* active = nullptr;
        return active;
    }

    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        UiScript* self = Active();
        if (!self || self->running_) return;
        self->running_ = true;
        if (self->next_ < self->steps_.size()) {
            const Step& step = self->steps_[self->next_];
            HWND dlg = GetTickCount64() >= self->lastStep_ + step.afterMs ? FindDialogWith(step.controlId) : nullptr;
            if (dlg) {
                ++self->next_;
                self->lastStep_ = GetTickCount64();
                step.action(dlg);
            }
        }
        if (GetTickCount64() > self->deadline_) {
            // Something did not appear or did not close: end the loop so the test can report it.
            self->timedOut_ = true;
            self->Stop();
            PostQuitMessage(0);
        }
        self->running_ = false;
    }

    std::vector<Step> steps_;
    size_t next_ = 0;
    UINT_PTR timer_ = 0;
    ULONGLONG deadline_ = 0;
    ULONGLONG lastStep_ = 0;
    bool running_ = false;
    bool timedOut_ = false;
};
