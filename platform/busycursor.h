#pragma once

#include <functional>

namespace vantuna {

// The hourglass over the program's windows for the life of the guard (guards nest). The forms
// install what shows it; without a screen it does nothing.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// show(true) puts the hourglass up, show(false) takes one away again.
using BusyCursorHook = std::function<void(bool show)>;
// Installs the hook and returns the previous one.
BusyCursorHook setBusyCursorHook(BusyCursorHook hook);

} // namespace vantuna
