/*
 * Calls one process-wide hook with true when a guard is made and with false when it goes; while
 * none is installed, nothing happens.
 */
#include "platform/busycursor.h"

namespace vantuna {

namespace {

BusyCursorHook& hook()
{
    static BusyCursorHook h;
    return h;
}

} // namespace

BusyCursor::BusyCursor()
{
    if (hook())
        hook()(true);
}

BusyCursor::~BusyCursor()
{
    if (hook())
        hook()(false);
}

BusyCursorHook setBusyCursorHook(BusyCursorHook h)
{
    BusyCursorHook previous = std::move(hook());
    hook() = std::move(h);
    return previous;
}

} // namespace vantuna
