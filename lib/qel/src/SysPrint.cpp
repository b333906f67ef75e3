// Filtered debug prints and plain prints, with the category switches and captures.
#include "SysPrint.h"

#include <cstdio>
#include <set>

namespace {
SysPrintCapture* activeCapture = nullptr;  // innermost live capture, if any

// Created on first use rather than at load, so the set exists whenever a category is first
// switched.
std::set<std::string>& EnabledCategories() {
    static std::set<std::string> enabled;
    return enabled;
}
}  // namespace

void SysEnableDebugCategory(const std::string& category, bool on) {
    if (on) {
        EnabledCategories().insert(category);
    } else {
        EnabledCategories().erase(category);
    }
}

bool SysIsDebugCategoryEnabled(const std::string& category) {
    // An empty category is never filtered out; any other prints only once switched on.
    return category.empty() || EnabledCategories().count(category) != 0;
}

void SysFilteredDebugPrintf(const std::string& category, const std::string& text) {
    if (!SysIsDebugCategoryEnabled(category)) {
        return;
    }
    // While a capture is live the text goes into it, marked as filtered, and not to stderr.
    if (activeCapture) {
        activeCapture->entries_.push_back({true, category, text});
        return;
    }
    std::fputs(text.c_str(), stderr);
}

void SysPrintf(const std::string& text) {
    if (activeCapture) {
        activeCapture->entries_.push_back({false, std::string(), text});
        return;
    }
    std::fputs(text.c_str(), stdout);
}

// Captures nest: each remembers the one it hid and gives it back on destruction, so they must end
// in the reverse order they began.
SysPrintCapture::SysPrintCapture() : outer_(activeCapture) {
    activeCapture = this;
}

SysPrintCapture::~SysPrintCapture() {
    activeCapture = outer_;
}

// Filtered and plain entries alike, joined in the order they arrived, without their flags.
std::string SysPrintCapture::Text() const {
    std::string all;
    for (const Entry& e : entries_) {
        all += e.text;
    }
    return all;
}
