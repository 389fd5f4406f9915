/*
 * Holds the constant shortcut table and hands it out as a span, which stays valid for the whole
 * run because the table has static storage.
 */
#include "app/NulvaShortcuts.h"

#include <array>

namespace nulva {

namespace {
// The phrase literals end in a space because the program's name follows them.
constexpr std::array<NulvaShortcuts::Shortcut, 5> list = {{
    {"pause", "Pause ", "intents.pause.short", "pause.circle", "pause --length oneHour"},
    {"resume", "Resume ", "intents.resume.short", "play.circle", "resume"},
    {"start-neck-break", "Start a neck break in ", "intents.break.short", "figure.cooldown", "start-neck-break"},
    {"calibrate", "Calibrate ", "intents.calibrate.short", "scope", "calibrate"},
    {"today", "How is my posture in ", "intents.today.short", "chart.pie", "today"},
}};
} // namespace

std::span<const NulvaShortcuts::Shortcut> NulvaShortcuts::shortcuts()
{
    return list;
}

} // namespace nulva
