// System services: debug prints filtered by category, plain prints, and captures of both for
// tests. Categories are switched on by the host; all are off by default.
#pragma once

#include "diredoz/qel/qel_export.h"

#include <string>
#include <vector>

/// Prints one finished text under a category, only while the host has switched that category
/// on. An empty category means "no category": such texts are always printed.
QEL_EXPORT void SysFilteredDebugPrintf(const std::string& category, const std::string& text);

/// Prints one finished text on standard output.
QEL_EXPORT void SysPrintf(const std::string& text);

/// Switches a debug category on or off.
QEL_EXPORT void SysEnableDebugCategory(const std::string& category, bool on);
QEL_EXPORT bool SysIsDebugCategoryEnabled(const std::string& category);

/// Collects the texts printed while it lives instead of writing them out: filtered debug
/// prints that pass their category switch, and plain prints. Captures nest; the innermost one
/// receives the texts.
class QEL_EXPORT SysPrintCapture {
public:
    struct Entry {
        bool debug;            // true for a filtered debug print, false for SysPrintf
        std::string category;  // the debug category; empty for plain prints
        std::string text;      // the text as given
    };

    SysPrintCapture();
    ~SysPrintCapture();
    SysPrintCapture(const SysPrintCapture&) = delete;
    SysPrintCapture& operator=(const SysPrintCapture&) = delete;

    const std::vector<Entry>& Entries() const { return entries_; }
    /// All captured texts joined in order.
    std::string Text() const;
    void Clear() { entries_.clear(); }

private:
    friend void SysFilteredDebugPrintf(const std::string&, const std::string&);
    friend void SysPrintf(const std::string&);
    std::vector<Entry> entries_;  // texts received, oldest first
    SysPrintCapture* outer_;      // capture that was active before this one
};
