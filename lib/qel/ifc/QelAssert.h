// System services: non-fatal assertion reports and the design-rule record of a pin.
// A report names the reporting source (from "lib/" on, without extension) and a line, then
// returns to the caller, which goes on with its default result.
#pragma once

#include "diredoz/qel/qel_export.h"

#include <string>
#include <utility>
#include <vector>

/// Reports a broken precondition or an impossible case and returns. Without a capture the
/// report is one line on standard error naming the source and the line.
QEL_EXPORT void QelDoAssertion(const char* source, int line);

/// Reports as QelDoAssertion does, naming the source by the file's path from its last "lib/"
/// on, without the extension ("/x/lib/publ/src/PublPublisher.cpp" reports as
/// "lib/publ/src/PublPublisher").
QEL_EXPORT void QelDoAssertionAt(const char* file, int line);

/// Reports the place of the call: the file and the line come from the compiler. Reports whose
/// identity other programs rely on are named constants instead, with a fixed line.
#define QEL_REPORT() QelDoAssertionAt(__FILE__, __LINE__)

/// The source name QelDoAssertionAt gives a file path.
QEL_EXPORT std::string QelSourceOfFile(const char* file);

/// Number of reports made since the process started (captured or not).
QEL_EXPORT unsigned long QelAssertionCount();

/// Collects the reports made while it lives instead of printing them. Captures nest: the
/// innermost one receives the reports.
class QEL_EXPORT QelAssertionCapture {
public:
    using Report = std::pair<std::string, int>;

    QelAssertionCapture();
    ~QelAssertionCapture();
    QelAssertionCapture(const QelAssertionCapture&) = delete;
    QelAssertionCapture& operator=(const QelAssertionCapture&) = delete;

    /// The (source, line) pairs reported so far, in order.
    const std::vector<Report>& Reports() const { return reports_; }
    void Clear() { reports_.clear(); }

private:
    friend void QelDoAssertion(const char*, int);
    std::vector<Report> reports_;  // reports received, oldest first
    QelAssertionCapture* outer_;   // capture that was active before this one
};

/// The design-rule record of a design pin: how severe the finding is (0 to 4), which rule
/// found it and where it stands in the rule order.
struct QelErrInfo {
    int severity = 0;     // 0 ok, 1 info, 2 info/warning, 3 warning, 4 error
    std::string message;  // the finding as shown to the user
    std::string type;     // the rule type
    std::string order;    // the rule order

    int GetSeverity() const { return severity; }
    const std::string& GetMessage() const { return message; }
    const std::string& GetType() const { return type; }
    const std::string& GetOrder() const { return order; }
};
